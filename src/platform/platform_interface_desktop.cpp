#include "platform/platform_interface_desktop.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace Plexa {

namespace {

// ASCII only: the environment's locale names are, and the C library's tests follow the locale.
bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

template <class Test>
bool AllOf(std::string_view text, Test test) {
  return std::all_of(text.begin(), text.end(), test);
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

std::string Upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return out;
}

std::optional<std::string> ProcessEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace

PlatformInterfaceDesktop::PlatformInterfaceDesktop() : PlatformInterfaceDesktop(&ProcessEnvironment) {}

PlatformInterfaceDesktop::PlatformInterfaceDesktop(EnvironmentLookup environment)
    : environment_(std::move(environment)) {}

std::optional<PlatformInterfaceDesktop::LocaleParts> PlatformInterfaceDesktop::ParseLocale(
    std::string_view value) {
  value = value.substr(0, value.find_first_of(".@"));
  const std::size_t underscore = value.find('_');
  const std::string_view language = value.substr(0, underscore);
  const std::string_view country =
      underscore == std::string_view::npos ? std::string_view{} : value.substr(underscore + 1);
  // ISO 639 letters; an ISO 3166 pair of letters or a UN M.49 area of three digits ("es_419").
  if (language.size() < 2 || language.size() > 3 || !AllOf(language, IsLetter)) return std::nullopt;
  if (underscore != std::string_view::npos && !(country.size() == 2 && AllOf(country, IsLetter)) &&
      !(country.size() == 3 && AllOf(country, IsDigit))) {
    return std::nullopt;
  }
  return LocaleParts{Lower(language), Upper(country)};
}

std::optional<PlatformInterfaceDesktop::LocaleParts> PlatformInterfaceDesktop::EnvironmentLocale() const {
  // The first variable that is set and not empty decides, as for every POSIX program: LC_ALL=C means
  // the C locale even when LANG names another.
  for (const char* name : std::array{"LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::optional<std::string> value = environment_(name);
    if (value && !value->empty()) return ParseLocale(*value);
  }
  return std::nullopt;
}

std::string PlatformInterfaceDesktop::Locale() {
  const std::optional<LocaleParts> parts = EnvironmentLocale();
  if (!parts) return PlatformInterface::Locale();
  return parts->country.empty() ? parts->language : parts->language + "_" + parts->country;
}

std::string PlatformInterfaceDesktop::Language() {
  const std::optional<LocaleParts> parts = EnvironmentLocale();
  return parts ? parts->language : PlatformInterface::Language();
}

std::string PlatformInterfaceDesktop::Country() {
  const std::optional<LocaleParts> parts = EnvironmentLocale();
  return parts ? parts->country : PlatformInterface::Country();
}

}  // namespace Plexa
