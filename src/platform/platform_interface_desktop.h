// Plexa::PlatformInterfaceDesktop: the runner's device facts, the locale from the environment.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform_interface.h"

namespace Plexa {

// A desktop has no store locale: its language is the POSIX one, taken from the first of LC_ALL,
// LC_MESSAGES and LANG that is set and not empty ("ru_RU.UTF-8": locale "ru_RU", language "ru", country
// "RU"). "C", "POSIX", an unreadable value or none at all leave the base answers.
class PlatformInterfaceDesktop : public PlatformInterface {
 public:
  // The value of an environment variable, or none when it is unset.
  using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

  struct LocaleParts {
    std::string language;  // lower case
    std::string country;   // upper case; empty when the locale names none
  };

  // Reads the process environment on every call, so a test may change it.
  PlatformInterfaceDesktop();
  explicit PlatformInterfaceDesktop(EnvironmentLookup environment);

  std::string Locale() override;
  std::string Language() override;
  std::string Country() override;

  // "ll[_CC][.codeset][@modifier]" to its parts; none for "C", "POSIX" and values of another form.
  static std::optional<LocaleParts> ParseLocale(std::string_view value);

 private:
  std::optional<LocaleParts> EnvironmentLocale() const;

  EnvironmentLookup environment_;
};

}  // namespace Plexa
