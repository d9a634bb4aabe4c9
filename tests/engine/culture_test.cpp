/*
 * Checks how a locale name turns into a culture, how that culture writes numbers, and which
 * culture is current. The table tests build cultures with FromName and touch nothing shared. The
 * fixture tests change the environment and the current culture, which the whole process shares, so
 * they make changes to variables through SetEnv, and the fixture's destructor puts them back. A
 * variable set by any other route would stay set for later tests.
 */
#include "engine/culture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <limits>
#include <map>
#include <optional>
#include <string>

namespace engine {
namespace {

// Underscores become hyphens, the encoding and modifier are dropped, and letter case is put right:
// "zh_hans_cn" gives "zh-Hans-CN". A region can override its language, as de-CH does, while the
// unknown "xx-YY" keeps its name but takes the point and comma that the nameless culture has.
TEST(CultureTest, ALocaleNameGivesItsSeparators) {
  const struct {
    const char* locale;
    const char* name;
    const char* decimal;
    const char* group;
  } cases[] = {
      {"en-US", "en-US", ".", ","},
      {"en_GB.UTF-8", "en-GB", ".", ","},
      {"de-DE", "de-DE", ",", "."},
      {"de_AT.UTF-8@euro", "de-AT", ",", "."},
      {"de-CH", "de-CH", ".", "\u2019"},
      {"ru_RU.UTF-8", "ru-RU", ",", "\u00a0"},
      {"fr", "fr", ",", "\u202f"},
      {"pt_BR", "pt-BR", ",", "."},
      {"pt_PT", "pt-PT", ",", "\u00a0"},
      {"zh_hans_cn", "zh-Hans-CN", ".", ","},
      {"ja-JP", "ja-JP", ".", ","},
      {"xx-YY", "xx-YY", ".", ","},
      {"C", "", ".", ","},
      {"POSIX", "", ".", ","},
      {"", "", ".", ","},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.locale);
    const Culture culture = Culture::FromName(c.locale);
    EXPECT_EQ(culture.Name(), c.name);
    EXPECT_EQ(culture.DecimalSeparator(), c.decimal);
    EXPECT_EQ(culture.GroupSeparator(), c.group);
  }
}

// The counting numbers of the UI and the keys of animation events ("Open|0.5") are written so.
TEST(CultureTest, FloatsAreWrittenInTheGeneralFormatOfTheCulture) {
  const Culture dot = Culture::FromName("en-US");
  const Culture comma = Culture::FromName("de-DE");
  const struct {
    float value;
    const char* dot;
    const char* comma;
  } cases[] = {
      {2.5f, "2.5", "2,5"},
      {-2.5f, "-2.5", "-2,5"},
      {0.5f, "0.5", "0,5"},
      {0.1f, "0.1", "0,1"},
      {1.0f / 3, "0.3333333", "0,3333333"},
      {100, "100", "100"},
      {1234567, "1234567", "1234567"},
      {12345678, "1.234568E+07", "1,234568E+07"},
      {0.0001f, "0.0001", "0,0001"},
      {0.00001f, "1E-05", "1E-05"},
      {0.000015f, "1.5E-05", "1,5E-05"},
      {0, "0", "0"},
      {-0.0f, "0", "0"},
      {std::numeric_limits<float>::quiet_NaN(), "NaN", "NaN"},
      {std::numeric_limits<float>::infinity(), "Infinity", "Infinity"},
      {-std::numeric_limits<float>::infinity(), "-Infinity", "-Infinity"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dot);
    EXPECT_EQ(dot.FormatGeneral(c.value), c.dot);
    EXPECT_EQ(comma.FormatGeneral(c.value), c.comma);
  }
  // The precision counts significant digits, not decimals, which would have given 3.142.
  EXPECT_EQ(dot.FormatGeneral(3.14159, 3), "3.14");
  EXPECT_EQ(comma.FormatInteger(-1234567), "-1234567");
  EXPECT_EQ(dot.FormatInteger(0), "0");
}

class CurrentCultureTest : public ::testing::Test {
 protected:
  ~CurrentCultureTest() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
    // The variables must be restored first, because this reads them to choose the culture.
    Culture::SetCurrent(Culture::FromLocaleEnvironment());
  }
  void SetEnv(const char* name, const char* value) {
    // The first change alone saves the old value; a second SetEnv of the same name would otherwise
    // save the test's own value.
    if (saved_.find(name) == saved_.end()) {
      const char* old = std::getenv(name);
      saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
    }
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

TEST_F(CurrentCultureTest, TheLocaleEnvironmentNamesTheCultureForNumbers) {
  // Both stronger variables are cleared first, or a value from the machine running the test would
  // hide LANG. LC_ALL beats LC_NUMERIC, which beats LANG.
  SetEnv("LC_ALL", nullptr);
  SetEnv("LC_NUMERIC", nullptr);
  SetEnv("LANG", "en_US.UTF-8");
  EXPECT_EQ(Culture::FromLocaleEnvironment().Name(), "en-US");
  SetEnv("LC_NUMERIC", "ru_RU.UTF-8");
  EXPECT_EQ(Culture::FromLocaleEnvironment().Name(), "ru-RU");
  SetEnv("LC_ALL", "de_DE.UTF-8");
  EXPECT_EQ(Culture::FromLocaleEnvironment().Name(), "de-DE");
  SetEnv("LC_ALL", "");
  EXPECT_EQ(Culture::FromLocaleEnvironment().Name(), "ru-RU") << "an empty variable counts as unset";
}

TEST_F(CurrentCultureTest, TheCurrentCultureIsSetForEveryoneWhoAsks) {
  Culture::SetCurrent(Culture::FromName("ru-RU"));
  EXPECT_EQ(Culture::Current().FormatGeneral(2.5f), "2,5");
  Culture::SetCurrent(Culture::FromName("en-US"));
  EXPECT_EQ(Culture::Current().FormatGeneral(2.5f), "2.5");
}

}  // namespace
}  // namespace engine
