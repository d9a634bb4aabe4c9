// The device's culture: how numbers are written for people to read. Everything that writes a number
// for the player or into a key made of culture-formatted text asks the one current culture here.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

// The parts of a locale name in lower case, without its codeset and modifier, empty ones kept:
// "de_DE.UTF-8@euro" and "de-de" give {"de", "de"}, "zh-Hant-TW" gives {"zh", "hant", "tw"}.
std::vector<std::string> LocaleParts(std::string_view locale);

class Culture {
 public:
  // The invariant culture: "." between the whole and the fraction, "," between groups.
  Culture();

  // The culture of a locale name in either spelling: "de-DE", "de_DE.UTF-8", "ru", "pt_BR@euro". The
  // separators follow the language, and the region where it differs from the language's usual ones
  // (de-CH writes 2.5). "C", "POSIX", an empty name and languages not known here are invariant.
  static Culture FromName(std::string_view name);
  // The culture of the locale environment, as the C library reads it for numbers: LC_ALL, else
  // LC_NUMERIC, else LANG.
  static Culture FromLocaleEnvironment();

  // The device's culture: the locale environment's, read on first use, until SetCurrent replaces it
  // (the platform layer does so where the device tells its own locale; tests pin a culture).
  static const Culture& Current();
  static void SetCurrent(Culture culture);

  // "de-DE"; empty for the invariant culture.
  const std::string& Name() const { return name_; }
  const std::string& DecimalSeparator() const { return decimal_; }
  const std::string& GroupSeparator() const { return group_; }

  // The general numeric format with at most `significantDigits` significant digits (1 to 17): fixed
  // point while the decimal exponent lies from -5 up to below the digits, scientific notation otherwise
  // ("1.234568E+07", "1E-05"), without trailing zeros; two and a half is 2.5 or 2,5. Zero of either
  // sign is "0"; the rest are "NaN", "Infinity" and "-Infinity".
  std::string FormatGeneral(double value, int significantDigits = 7) const;
  // Plain decimal digits with a leading "-" for negatives, never grouped.
  std::string FormatInteger(long long value) const;

 private:
  Culture(std::string name, std::string decimal, std::string group);

  std::string name_;
  std::string decimal_ = ".";
  std::string group_ = ",";
};

}  // namespace engine
