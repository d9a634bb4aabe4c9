/*
 * Pins the channel names, version values and switches of this build's configuration, so that a
 * change to one of them shows up as a failed test. The checks call static members directly and
 * need no setup. Two of the values, tag and UrlJson, can be written at run time and are expected
 * here in their starting state.
 */
#include "boot/game_core_config.h"

#include <gtest/gtest.h>

namespace {

TEST(GameCoreConfig, ChannelsSharingAValueCompareAlike) {
  EXPECT_EQ(GameCoreConfig::ChannelGoogle, GameCoreConfig::ChannelGooglePlay);
  EXPECT_EQ(GameCoreConfig::ChannelRussia, GameCoreConfig::ChannelRussiaGoogle);
  EXPECT_EQ(GameCoreConfig::ChannelRussia, GameCoreConfig::ChannelRussiaOfficial);
  EXPECT_EQ(GameCoreConfig::ChannelAppStoreAbroad, GameCoreConfig::ChannelAppStoreChina);
}

TEST(GameCoreConfig, TestAndEmptyChannelsAreNotThisBuilds) {
  EXPECT_EQ(GameCoreConfig::ChannelTest, "");
  // In spite of its name this constant is not an empty string, so it cannot be used to test for an
  // unset channel.
  EXPECT_EQ(GameCoreConfig::ChannelEmpty, "zeruntest");
  EXPECT_NE(GameCoreConfig::ChannelId(), GameCoreConfig::ChannelTest);
  EXPECT_NE(GameCoreConfig::ChannelId(), GameCoreConfig::ChannelEmpty);
  EXPECT_EQ(GameCoreConfig::ChannelId(), GameCoreConfig::ChannelTapTap);
}

// The test switch is on while the environment name is the official one, so neither can be worked
// out from the other.
TEST(GameCoreConfig, TestSwitchAndEnvironmentNameAreIndependent) {
  EXPECT_TRUE(GameCoreConfig::IsTestEnvironment());
  EXPECT_EQ(GameCoreConfig::GetEnvironmentName(), "tolva-official");
  EXPECT_EQ(GameCoreConfig::GetEnvironmentName(), GameCoreConfig::EnvironmentOfficial);
}

TEST(GameCoreConfig, BuildIdentityOfThisEdition) {
  EXPECT_EQ(GameCoreConfig::BUNDLE_VERSION_CODE, 13);
  EXPECT_EQ(GameCoreConfig::GetCoreConfigClientVersion(), "1.1.2");
  EXPECT_EQ(GameCoreConfig::GetAppId(), "com.tolva.rized2.tt");
  EXPECT_FALSE(GameCoreConfig::IsEnableReporter());
  EXPECT_TRUE(GameCoreConfig::PM_WX_ENABLED);
  EXPECT_TRUE(GameCoreConfig::PM_AP_ENABLED);
  EXPECT_EQ(GameCoreConfig::EnvironmentHobrimPre, "tolva-pmdw_pre");
  EXPECT_EQ(GameCoreConfig::ChannelRussiaIOS, "tessu");
}

TEST(GameCoreConfig, FixedPropertiesAndRunTimeFieldsBeforeTheCodeUpdate) {
  EXPECT_FALSE(GameCoreConfig::IsAdEnabled());
  EXPECT_FALSE(GameCoreConfig::IsIgnoreCdnCode());
  EXPECT_FALSE(GameCoreConfig::IsDebugMode());
  EXPECT_FALSE(GameCoreConfig::IsOfflineMode());
  EXPECT_TRUE(GameCoreConfig::IsChatEnabled());
  EXPECT_EQ(GameCoreConfig::TestOpenId(), "");
  // These static fields outlive a test. The BootWorld fixture clears both when it is destroyed, so
  // the check also holds after its tests have run in the same process.
  EXPECT_EQ(GameCoreConfig::tag, "");
  EXPECT_EQ(GameCoreConfig::UrlJson, "");
}

}  // namespace
