/*
 * Checks the answers of the platform interface that need no device: the fixed ones of the base
 * class, the generated identifiers, the shared instance, and the desktop's locale. The base
 * answers matter twice, because the desktop class falls back on them when the environment names no
 * usable locale. The desktop class gets its environment through a function, so the cases don't
 * touch the real variables of the process.
 */
#include "platform/platform_interface.h"

#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <set>

#include "engine/platform/system_info.h"
#include "platform/platform_interface_desktop.h"

namespace {

using Plexa::PlatformInterface;
using Plexa::PlatformInterfaceDesktop;

TEST(PlatformInterface, BaseAnswersAreFixedAndNeverMissing) {
  engine::SystemFacts facts = engine::SystemInfo::Detect();
  facts.deviceUniqueIdentifier = "0123456789abcdef0123456789abcdef";
  // AndroidID is taken from the system's device identifier. The fact is fixed before the question
  // and reset right after it, so the value doesn't depend on the machine.
  engine::SystemInfo::SetFacts(facts);
  PlatformInterface base;
  EXPECT_EQ(base.AndroidID(), "0123456789abcdef0123456789abcdef");
  engine::SystemInfo::ResetFacts();

  EXPECT_EQ(base.Name(), "Pexmoro");
  EXPECT_EQ(base.Locale(), "zh_CN");
  EXPECT_EQ(base.Language(), "US");
  EXPECT_EQ(base.Country(), "CN");
  EXPECT_EQ(base.OSVersion(), "1.0");
  // The model depends on the machine, so the test asks only that there is one.
  EXPECT_FALSE(base.DeviceModel().empty());
  EXPECT_EQ(base.CpuTime(), 0);
  EXPECT_FALSE(base.isDeviceSupportGooglePlay());
  EXPECT_EQ(base.isJailbroken(), 0);
  for (const std::string& empty : {base.IMEI(), base.MCC(), base.MNC(), base.MacAddress(), base.IDFV(),
                                   base.IDFA(), base.ADID(), base.AdjustId(), base.GoogleADID()}) {
    EXPECT_EQ(empty, "");
  }
}

TEST(PlatformInterface, GenerateUuidIsRandomAndOfTheHyphenatedForm) {
  PlatformInterface base;
  // The fixed 4 and the set 8, 9, a, b are the version and variant digits of a random UUID.
  // Capital letters don't match.
  const std::regex form("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}");
  std::set<std::string> seen;
  for (int i = 0; i < 100; ++i) {
    const std::string uuid = base.GenerateUUID();
    ASSERT_TRUE(std::regex_match(uuid, form)) << uuid;
    seen.insert(uuid);
  }
  // The set drops repeats, so a size of 100 means that all the identifiers differ.
  EXPECT_EQ(seen.size(), 100u);
}

TEST(PlatformInterface, SharedInstanceIsTheDesktopOneUnlessATestInstallsAnother) {
  std::unique_ptr<PlatformInterface> before = PlatformInterface::SetInstance(nullptr);
  EXPECT_NE(dynamic_cast<PlatformInterfaceDesktop*>(&PlatformInterface::Instance()), nullptr);
  // Two calls must give the same object: the instance is made once and then kept.
  EXPECT_EQ(&PlatformInterface::Instance(), &PlatformInterface::Instance());

  auto own = std::make_unique<PlatformInterface>();
  // Ownership moves into the interface, so the address is noted first. Putting the earlier
  // instance back at the end takes this object out, and the pointer must not be used after that.
  PlatformInterface* installed = own.get();
  PlatformInterface::SetInstance(std::move(own));
  EXPECT_EQ(&PlatformInterface::Instance(), installed);
  PlatformInterface::SetInstance(std::move(before));
}

struct EnvironmentCase {
  std::map<std::string, std::string> variables;
  std::string locale;
  std::string language;
  std::string country;
};

TEST(PlatformInterfaceDesktop, LocaleComesFromTheFirstSetLocaleVariable) {
  // LC_ALL goes before LC_MESSAGES, and that before LANG. The encoding and modifier are cut off
  // and the case is put right: zh_TW.Big5@stroke gives zh_TW, and EN_us gives en_US. The first
  // variable that is set decides even if it is unusable: LC_ALL=C leads to the base answers,
  // although LANG names ru_RU.
  const std::vector<EnvironmentCase> cases = {
      {{{"LANG", "ru_RU.UTF-8"}}, "ru_RU", "ru", "RU"},
      {{{"LC_ALL", "ja_JP"}, {"LC_MESSAGES", "de_DE"}, {"LANG", "ru_RU"}}, "ja_JP", "ja", "JP"},
      {{{"LC_MESSAGES", "zh_TW.Big5@stroke"}, {"LANG", "ru_RU"}}, "zh_TW", "zh", "TW"},
      {{{"LC_ALL", ""}, {"LANG", "ko_KR.UTF-8"}}, "ko_KR", "ko", "KR"},  // empty counts as unset
      {{{"LANG", "EN_us"}}, "en_US", "en", "US"},
      {{{"LANG", "es_419.UTF-8"}}, "es_419", "es", "419"},
      {{{"LANG", "fr"}}, "fr", "fr", ""},  // no country named
      // Not a usable locale, or none at all: the base answers.
      {{}, "zh_CN", "US", "CN"},
      {{{"LC_ALL", "C"}, {"LANG", "ru_RU.UTF-8"}}, "zh_CN", "US", "CN"},
      {{{"LANG", "C.UTF-8"}}, "zh_CN", "US", "CN"},
      {{{"LANG", "POSIX"}}, "zh_CN", "US", "CN"},
      {{{"LANG", "english"}}, "zh_CN", "US", "CN"},
      {{{"LANG", "en_U1"}}, "zh_CN", "US", "CN"},
      {{{"LANG", "_RU"}}, "zh_CN", "US", "CN"},
  };
  for (const EnvironmentCase& c : cases) {
    // nullopt means that the variable isn't set. One set to an empty string comes back as such,
    // and the desktop class itself has to pass over it.
    PlatformInterfaceDesktop desktop([&](const char* name) -> std::optional<std::string> {
      const auto found = c.variables.find(name);
      if (found == c.variables.end()) return std::nullopt;
      return found->second;
    });
    // Labels a failure with the first value in the map. The map is sorted by name and LANG comes
    // before LC_ALL, so the label is LANG's value where there is one, even if another variable
    // decides.
    const std::string where = c.variables.empty() ? "(none)" : c.variables.begin()->second;
    EXPECT_EQ(desktop.Locale(), c.locale) << where;
    EXPECT_EQ(desktop.Language(), c.language) << where;
    EXPECT_EQ(desktop.Country(), c.country) << where;
  }
}

}  // namespace
