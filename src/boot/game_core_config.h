// The build's configuration: environments, channels, version numbers and switches of this edition.
#pragma once

#include <cstdint>
#include <string>

// Every value comes from the edition's settings file through the generated build settings; another
// edition is the same program built with other settings. Fields without const are written at run
// time: `tag` and `UrlJson` by the code update, the others by tests or the Lua side.
class GameCoreConfig {
 public:
  // Environment names: which client tags file and server address file the code update fetches.
  static std::string EnvironmentTest;
  static std::string EnvironmentPublish;
  static std::string EnvironmentPre;
  static std::string EnvironmentUnion;
  static std::string EnvironmentOfficial;
  static std::string EnvironmentGoogle;
  static std::string EnvironmentHobrim;
  static std::string EnvironmentHobrimPre;
  static std::string EnvironmentGlobal;
  static std::string EnvironmentRussia;
  static std::string EnvironmentLicense;
  static std::string EnvironmentApplecensor;

  // Channel ids: the store or publisher of the package. Several share one value.
  static const std::string ChannelGoogle;
  static const std::string ChannelGooglePlay;
  static const std::string ChannelAppStoreAbroad;
  static const std::string ChannelAppStoreChina;
  static const std::string ChannelXiaomi;
  static const std::string ChannelTapTap;
  static const std::string ChannelUnion;
  static const std::string ChannelTikTok;
  static const std::string ChannelMinigame;
  static const std::string ChannelQuickgame;
  static const std::string ChannelXiaoFengChe;
  static const std::string ChannelMarket;
  static const std::string ChannelHuawei;
  static const std::string ChannelOppo;
  static const std::string ChannelVivo;
  static const std::string ChannelHobrimMQAW;
  static const std::string ChannelHobrimMQAWJLB;
  static const std::string ChannelHobrimQuickSDK;
  static const std::string ChannelHobrimHuawei;
  static const std::string ChannelLumbo;
  static const std::string ChannelRussia;
  static const std::string ChannelRussiaGoogle;
  static const std::string ChannelRussiaOfficial;
  static const std::string ChannelOfficial;
  static const std::string ChannelTest;
  static const std::string ChannelEmpty;
  static const std::string ChannelHobrimIOS;
  static const std::string ChannelHobrimIOSHW;
  static const std::string ChannelRussiaIOS;
  static const std::string ChannelApple;
  static const std::string ChannelOska;
  static const std::string ChannelLicense;
  static const std::string ChannelJiuYou;
  static const std::string ChannelFlySDKTest;

  static const std::int32_t BUNDLE_VERSION_CODE;
  // Credentials of the SMS and phone-verification service: from the builder's environment.
  static const std::string MobAppKey;
  static const std::string MobAppSecret;
  // Free-form build options; "language:en" and "language:ru" force the language.
  static std::string PackageCustomString;
  static bool showLanguageSwitchButton;
  static bool useEditorPM;
  // The whole server address file, filled by the code update.
  static std::string UrlJson;
  // This package's client tag, filled by the code update.
  static std::string tag;
  static bool _testDisableWebsocket;
  static bool PM_WX_ENABLED;
  static bool PM_AP_ENABLED;

  static bool IsTestEnvironment() { return _testEnvironment; }
  static bool IsAdEnabled() { return false; }
  static std::string TestOpenId() { return {}; }
  static const std::string& GetEnvironmentName() { return _environmentName; }
  static bool IsIgnoreCdnCode() { return false; }
  static const std::string& GetCoreConfigClientVersion() { return _coreConfigClientVersion; }
  static bool IsDebugMode() { return false; }
  static bool IsEnableReporter() { return _enableReporter; }
  static bool IsOfflineMode() { return false; }
  static const std::string& GetAppId() { return _appId; }
  static bool IsChatEnabled() { return true; }
  static const std::string& ChannelId() { return _channelId; }

 private:
  static const bool _testEnvironment;
  static const std::string _coreConfigClientVersion;
  static const bool _enableReporter;
  static const std::string _environmentName;
  static const std::string _appId;
  static const std::string _channelId;
};
