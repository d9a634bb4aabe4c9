/*
 * Defines the static members of GameCoreConfig and gives each its starting value, nearly all of
 * them from the generated build settings. The strings are copies owned by this class, so a
 * run-time write to a non-const one leaves the build setting as it was. Const members keep their
 * value for the whole run; the others are shared, mutable state that C++ and Lua both reach. The
 * order of initialisation across source files is not fixed by the language, so a static
 * initialiser elsewhere must not rely on these strings being built already.
 */
#include "boot/game_core_config.h"

#include "config/build_settings.h"

namespace env = build_settings::environment;
namespace channel = build_settings::channel;
namespace build = build_settings::build;

// The environment names are not const, so a test or a Lua script can replace one while the program
// runs. Code that needs the current name has to read the field again and not keep an earlier copy.
std::string GameCoreConfig::EnvironmentTest{env::EnvironmentTest};
std::string GameCoreConfig::EnvironmentPublish{env::EnvironmentPublish};
std::string GameCoreConfig::EnvironmentPre{env::EnvironmentPre};
std::string GameCoreConfig::EnvironmentUnion{env::EnvironmentUnion};
std::string GameCoreConfig::EnvironmentOfficial{env::EnvironmentOfficial};
std::string GameCoreConfig::EnvironmentGoogle{env::EnvironmentGoogle};
std::string GameCoreConfig::EnvironmentHobrim{env::EnvironmentHobrim};
std::string GameCoreConfig::EnvironmentHobrimPre{env::EnvironmentHobrimPre};
std::string GameCoreConfig::EnvironmentGlobal{env::EnvironmentGlobal};
std::string GameCoreConfig::EnvironmentRussia{env::EnvironmentRussia};
std::string GameCoreConfig::EnvironmentLicense{env::EnvironmentLicense};
std::string GameCoreConfig::EnvironmentApplecensor{env::EnvironmentApplecensor};

// Identifiers to compare the package's own channel with; the package's channel itself is
// _channelId below. Because several may hold the same text, comparing with one of them can also
// match a package meant for another, and the order of such comparisons matters.
const std::string GameCoreConfig::ChannelGoogle{channel::ChannelGoogle};
const std::string GameCoreConfig::ChannelGooglePlay{channel::ChannelGooglePlay};
const std::string GameCoreConfig::ChannelAppStoreAbroad{channel::ChannelAppStoreAbroad};
const std::string GameCoreConfig::ChannelAppStoreChina{channel::ChannelAppStoreChina};
const std::string GameCoreConfig::ChannelXiaomi{channel::ChannelXiaomi};
const std::string GameCoreConfig::ChannelTapTap{channel::ChannelTapTap};
const std::string GameCoreConfig::ChannelUnion{channel::ChannelUnion};
const std::string GameCoreConfig::ChannelTikTok{channel::ChannelTikTok};
const std::string GameCoreConfig::ChannelMinigame{channel::ChannelMinigame};
const std::string GameCoreConfig::ChannelQuickgame{channel::ChannelQuickgame};
const std::string GameCoreConfig::ChannelXiaoFengChe{channel::ChannelXiaoFengChe};
const std::string GameCoreConfig::ChannelMarket{channel::ChannelMarket};
const std::string GameCoreConfig::ChannelHuawei{channel::ChannelHuawei};
const std::string GameCoreConfig::ChannelOppo{channel::ChannelOppo};
const std::string GameCoreConfig::ChannelVivo{channel::ChannelVivo};
const std::string GameCoreConfig::ChannelHobrimMQAW{channel::ChannelHobrimMQAW};
const std::string GameCoreConfig::ChannelHobrimMQAWJLB{channel::ChannelHobrimMQAWJLB};
const std::string GameCoreConfig::ChannelHobrimQuickSDK{channel::ChannelHobrimQuickSDK};
const std::string GameCoreConfig::ChannelHobrimHuawei{channel::ChannelHobrimHuawei};
const std::string GameCoreConfig::ChannelLumbo{channel::ChannelLumbo};
const std::string GameCoreConfig::ChannelRussia{channel::ChannelRussia};
const std::string GameCoreConfig::ChannelRussiaGoogle{channel::ChannelRussiaGoogle};
const std::string GameCoreConfig::ChannelRussiaOfficial{channel::ChannelRussiaOfficial};
const std::string GameCoreConfig::ChannelOfficial{channel::ChannelOfficial};
const std::string GameCoreConfig::ChannelTest{channel::ChannelTest};
const std::string GameCoreConfig::ChannelEmpty{channel::ChannelEmpty};
const std::string GameCoreConfig::ChannelHobrimIOS{channel::ChannelHobrimIOS};
const std::string GameCoreConfig::ChannelHobrimIOSHW{channel::ChannelHobrimIOSHW};
const std::string GameCoreConfig::ChannelRussiaIOS{channel::ChannelRussiaIOS};
const std::string GameCoreConfig::ChannelApple{channel::ChannelApple};
const std::string GameCoreConfig::ChannelOska{channel::ChannelOska};
const std::string GameCoreConfig::ChannelLicense{channel::ChannelLicense};
const std::string GameCoreConfig::ChannelJiuYou{channel::ChannelJiuYou};
const std::string GameCoreConfig::ChannelFlySDKTest{channel::ChannelFlySDKTest};

const std::int32_t GameCoreConfig::BUNDLE_VERSION_CODE = build::BUNDLE_VERSION_CODE;
const std::string GameCoreConfig::MobAppKey{build_settings::credentials::kZERUN_MOB_APP_KEY};
const std::string GameCoreConfig::MobAppSecret{build_settings::credentials::kZERUN_MOB_APP_SECRET};
// DecideLocale searches this text for its language options, so an option may stand among others:
// "a;language:ru" still selects "ru_ru".
std::string GameCoreConfig::PackageCustomString{build::PackageCustomString};
bool GameCoreConfig::showLanguageSwitchButton = build::showLanguageSwitchButton;
bool GameCoreConfig::useEditorPM = build::useEditorPM;
// UrlJson and tag have no build setting and start empty. A reader that runs before the code update
// has filled them sees an empty string, which means not yet known.
std::string GameCoreConfig::UrlJson;
std::string GameCoreConfig::tag;
bool GameCoreConfig::_testDisableWebsocket = build::_testDisableWebsocket;
bool GameCoreConfig::PM_WX_ENABLED = build::PM_WX_ENABLED;
bool GameCoreConfig::PM_AP_ENABLED = build::PM_AP_ENABLED;

// The members from here on are private and const. Other classes read them through the static
// accessors in the header, and Lua through the properties bound to those accessors.
const bool GameCoreConfig::_testEnvironment = build::_testEnvironment;
const std::string GameCoreConfig::_coreConfigClientVersion{build::_coreConfigClientVersion};
const bool GameCoreConfig::_enableReporter = build::_enableReporter;
const std::string GameCoreConfig::_environmentName{build::_environmentName};
const std::string GameCoreConfig::_appId{build::_appId};
// Returned by ChannelId(). It steers the locale choice in GameText, and BuildBootCanvas passes it
// to the view when the caller names no channel.
const std::string GameCoreConfig::_channelId{build::_channelId};
