/*
 * Turns a locale name into the separators and number text a player sees. LocaleParts splits the
 * name, NormalName rebuilds it in one canonical spelling, and FromName looks that spelling up
 * first by language and then by region. The resulting Culture keeps its own copies of the
 * separators. One process-wide culture sits in CurrentSlot: Current fills it from the environment
 * on first use, and SetCurrent replaces it at any time.
 */
#include "engine/culture.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

namespace engine {

namespace {

// The separators are strings rather than single chars because these characters take two or three
// bytes in UTF-8.
constexpr const char* kNoBreakSpace = "\u00a0";
constexpr const char* kNarrowNoBreakSpace = "\u202f";
constexpr const char* kApostrophe = "\u2019";

struct Separators {
  const char* decimal;
  const char* group;
};

struct LanguageSeparators {
  const char* language;
  Separators separators;
};

// Languages that do not write numbers as English does; every other language uses "." and ",".
constexpr LanguageSeparators kLanguages[] = {
    {"bg", {",", kNoBreakSpace}}, {"cs", {",", kNoBreakSpace}}, {"da", {",", "."}},
    {"de", {",", "."}},           {"el", {",", "."}},           {"es", {",", "."}},
    {"et", {",", kNoBreakSpace}}, {"fi", {",", kNoBreakSpace}}, {"fr", {",", kNarrowNoBreakSpace}},
    {"hr", {",", "."}},           {"hu", {",", kNoBreakSpace}}, {"id", {",", "."}},
    {"it", {",", "."}},           {"lt", {",", kNoBreakSpace}}, {"lv", {",", kNoBreakSpace}},
    {"nb", {",", kNoBreakSpace}}, {"nl", {",", "."}},           {"no", {",", kNoBreakSpace}},
    {"pl", {",", kNoBreakSpace}}, {"pt", {",", "."}},           {"ro", {",", "."}},
    {"ru", {",", kNoBreakSpace}}, {"sk", {",", kNoBreakSpace}}, {"sl", {",", "."}},
    {"sr", {",", "."}},           {"sv", {",", kNoBreakSpace}}, {"tr", {",", "."}},
    {"uk", {",", kNoBreakSpace}}, {"vi", {",", "."}},
};

// Regions whose numbers differ from their language's.
constexpr LanguageSeparators kRegions[] = {
    {"de-CH", {".", kApostrophe}}, {"de-LI", {".", kApostrophe}}, {"it-CH", {".", kApostrophe}},
    {"es-MX", {".", ","}},         {"es-US", {".", ","}},         {"pt-PT", {",", kNoBreakSpace}},
};

// The cast to unsigned char matters: std::tolower is undefined for negative values, which bytes of
// 0x80 and above become where char is signed.
std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// "de_DE.UTF-8@euro" -> "de-DE", "zh_hans_cn" -> "zh-Hans-CN": the language in lower case, a script in
// title case, a region in upper case.
std::string NormalName(std::string_view locale) {
  std::vector<std::string> parts = LocaleParts(locale);
  std::string name;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string& part = parts[i];
    // Empty parts are dropped, so "de__DE" and "de-DE" give the same name.
    if (part.empty()) continue;
    if (i > 0) {
      // Four letters mark a script, so "hant" becomes "Hant"; a part of any other length is
      // upper-cased whole.
      if (part.size() == 4) {
        part[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(part[0])));
      } else {
        std::transform(part.begin(), part.end(), part.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
      }
      name += '-';
    }
    name += part;
  }
  return name;
}

// An unset variable and an empty one both come back as an empty string, so FromLocaleEnvironment
// passes over either and tries the next variable.
std::string Env(const char* variable) {
  const char* value = std::getenv(variable);
  return value ? std::string(value) : std::string();
}

std::optional<Culture>& CurrentSlot() {
  static std::optional<Culture> current;
  return current;
}

}  // namespace

std::vector<std::string> LocaleParts(std::string_view locale) {
  // "ll_CC.codeset@modifier" or "ll-Script-CC"
  locale = locale.substr(0, locale.find_first_of(".@"));
  std::vector<std::string> parts;
  std::size_t start = 0;
  // The bound is inclusive so that a trailing separator still yields its empty last part: "de_"
  // gives {"de", ""}, and an empty name gives one empty part.
  while (start <= locale.size()) {
    const std::size_t end = std::min(locale.find_first_of("_-", start), locale.size());
    parts.push_back(Lower(locale.substr(start, end - start)));
    start = end + 1;
  }
  return parts;
}

Culture::Culture() = default;

Culture::Culture(std::string name, std::string decimal, std::string group)
    : name_(std::move(name)), decimal_(std::move(decimal)), group_(std::move(group)) {}

Culture Culture::FromName(std::string_view locale) {
  std::string name = NormalName(locale);
  // The first part of a normal name is in lower case, so "C.UTF-8" arrives here as "c" and "POSIX"
  // as "posix".
  if (name.empty() || name == "c" || name == "posix") return Culture();
  const std::string language = name.substr(0, name.find('-'));
  // Joins the language to the last part and skips a script between them: "de-Latn-CH" looks up
  // "de-CH". A bare "de" stays "de", which no region entry matches.
  const std::string region =
      name.size() > language.size() ? language + name.substr(name.rfind('-')) : language;
  Separators separators{".", ","};
  for (const LanguageSeparators& entry : kLanguages) {
    if (language == entry.language) separators = entry.separators;
  }
  // Must run after the language lookup, since a region's entry overrides it: "de-CH" first gets
  // "," and "." and then "." and the apostrophe.
  for (const LanguageSeparators& entry : kRegions) {
    if (region == entry.language) separators = entry.separators;
  }
  return Culture(std::move(name), separators.decimal, separators.group);
}

Culture Culture::FromLocaleEnvironment() {
  for (const char* variable : {"LC_ALL", "LC_NUMERIC", "LANG"}) {
    const std::string locale = Env(variable);
    if (!locale.empty()) return FromName(locale);
  }
  return Culture();
}

// The reference points into the shared slot, so a later SetCurrent changes the culture behind it.
const Culture& Culture::Current() {
  std::optional<Culture>& current = CurrentSlot();
  if (!current) current = FromLocaleEnvironment();
  return *current;
}

void Culture::SetCurrent(Culture culture) {
  CurrentSlot() = std::move(culture);
}

std::string Culture::FormatGeneral(double value, int significantDigits) const {
  if (std::isnan(value)) return "NaN";
  if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
  // Negative zero compares equal to zero too, so its sign never reaches the text.
  if (value == 0) return "0";
  // printf's %G: scientific from an exponent of -5 down or of the precision up, trailing zeros dropped.
  std::string text = fmt::format("{:.{}G}", value, std::clamp(significantDigits, 1, 17));
  // fmt writes "." here whatever the C locale is, and at most one. With a "," culture and 7
  // digits, 12345678 goes from "1.234568E+07" to "1,234568E+07"; 5 has no point and stays "5".
  const std::size_t point = text.find('.');
  if (point != std::string::npos) text.replace(point, 1, decimal_);
  return text;
}

std::string Culture::FormatInteger(long long value) const {
  return fmt::format("{}", value);
}

}  // namespace engine
