/*
 * Publishes the boot configuration and boot texts to Lua as the static classes GameCoreConfig and
 * GameText. RegisterBootLua is the entry point: it registers GameText first, then fills
 * GameCoreConfig through two small helpers, one for fields Lua may write and one for fields it may
 * only read. The bindings hold pointers to the static C++ fields instead of copies, so both
 * languages work on one shared state. A value that the code update or a test writes in C++ is what
 * Lua reads next, and a Lua write reaches C++ the same way.
 */
#include "boot/boot_lua.h"

#include "boot/game_core_config.h"
#include "boot/game_text.h"
#include "engine/ui/font.h"
#include "lua/exports.h"

namespace {

// Gives the property a getter and no setter. The lambda captures the address and dereferences it
// on each read, returning a copy, so `field` must live as long as the exports do; the static
// members passed below satisfy that.
template <class V>
void ReadOnly(lua::Class<void>& config, const char* name, const V* field) {
  config.StaticProperty(name, [field] { return *field; });
}

// Adds a setter that moves the incoming value into the field itself. V is deduced from the
// pointer, so a const field makes V const and the assignment fails to compile; such a field has to
// go through ReadOnly.
template <class V>
void Mutable(lua::Class<void>& config, const char* name, V* field) {
  config.StaticProperty(
      name, [field] { return *field; }, [field](V value) { *field = std::move(value); });
}

// GetLocale, GetText, IsCN and GetFont are bound as functions, LuaLocale as a property. GetText
// needs the lambda because the C++ method takes a string_view and returns a reference into a
// table; the lambda takes a std::string and returns a copy. Writing LuaLocale overrides every
// other locale rule from the next lookup on, and an empty optional lifts the override.
void RegisterGameText(lua::Exports& exports) {
  exports.StaticClass("GameText")
      .Static("GetLocale", &GameText::GetLocale)
      .Static("GetText", [](const std::string& key) { return GameText::GetText(key); })
      .Static("IsCN", &GameText::IsCN)
      .Static("GetFont", &GameText::GetFont)
      .StaticProperty(
          "LuaLocale", [] { return GameText::LuaLocale; },
          [](std::optional<std::string> locale) { GameText::LuaLocale = std::move(locale); });
}

}  // namespace

// The public fields and properties; the private values only through their properties. And the boot texts
// with the locale decision, which the Lua code shares.
void RegisterBootLua(lua::Exports& exports) {
  RegisterGameText(exports);

  // The names below are plain strings that nothing compares with the fields. A misspelt one still
  // compiles and merely changes the name Lua has to use.
  lua::Class<void> config = exports.StaticClass("GameCoreConfig");
  Mutable(config, "EnvironmentTest", &GameCoreConfig::EnvironmentTest);
  Mutable(config, "EnvironmentPublish", &GameCoreConfig::EnvironmentPublish);
  Mutable(config, "EnvironmentPre", &GameCoreConfig::EnvironmentPre);
  Mutable(config, "EnvironmentUnion", &GameCoreConfig::EnvironmentUnion);
  Mutable(config, "EnvironmentOfficial", &GameCoreConfig::EnvironmentOfficial);
  Mutable(config, "EnvironmentGoogle", &GameCoreConfig::EnvironmentGoogle);
  Mutable(config, "EnvironmentHobrim", &GameCoreConfig::EnvironmentHobrim);
  Mutable(config, "EnvironmentHobrimPre", &GameCoreConfig::EnvironmentHobrimPre);
  Mutable(config, "EnvironmentGlobal", &GameCoreConfig::EnvironmentGlobal);
  Mutable(config, "EnvironmentRussia", &GameCoreConfig::EnvironmentRussia);
  Mutable(config, "EnvironmentLicense", &GameCoreConfig::EnvironmentLicense);
  Mutable(config, "EnvironmentApplecensor", &GameCoreConfig::EnvironmentApplecensor);
  // The channel ids are const in C++, so they can only be bound with ReadOnly.
  // GameText::DecideLocale compares the package's channel with several of them.
  ReadOnly(config, "ChannelGoogle", &GameCoreConfig::ChannelGoogle);
  ReadOnly(config, "ChannelGooglePlay", &GameCoreConfig::ChannelGooglePlay);
  ReadOnly(config, "ChannelAppStoreAbroad", &GameCoreConfig::ChannelAppStoreAbroad);
  ReadOnly(config, "ChannelAppStoreChina", &GameCoreConfig::ChannelAppStoreChina);
  ReadOnly(config, "ChannelXiaomi", &GameCoreConfig::ChannelXiaomi);
  ReadOnly(config, "ChannelTapTap", &GameCoreConfig::ChannelTapTap);
  ReadOnly(config, "ChannelUnion", &GameCoreConfig::ChannelUnion);
  ReadOnly(config, "ChannelTikTok", &GameCoreConfig::ChannelTikTok);
  ReadOnly(config, "ChannelMinigame", &GameCoreConfig::ChannelMinigame);
  ReadOnly(config, "ChannelQuickgame", &GameCoreConfig::ChannelQuickgame);
  ReadOnly(config, "ChannelXiaoFengChe", &GameCoreConfig::ChannelXiaoFengChe);
  ReadOnly(config, "ChannelMarket", &GameCoreConfig::ChannelMarket);
  ReadOnly(config, "ChannelHuawei", &GameCoreConfig::ChannelHuawei);
  ReadOnly(config, "ChannelOppo", &GameCoreConfig::ChannelOppo);
  ReadOnly(config, "ChannelVivo", &GameCoreConfig::ChannelVivo);
  ReadOnly(config, "ChannelHobrimMQAW", &GameCoreConfig::ChannelHobrimMQAW);
  ReadOnly(config, "ChannelHobrimMQAWJLB", &GameCoreConfig::ChannelHobrimMQAWJLB);
  ReadOnly(config, "ChannelHobrimQuickSDK", &GameCoreConfig::ChannelHobrimQuickSDK);
  ReadOnly(config, "ChannelHobrimHuawei", &GameCoreConfig::ChannelHobrimHuawei);
  ReadOnly(config, "ChannelLumbo", &GameCoreConfig::ChannelLumbo);
  ReadOnly(config, "ChannelRussia", &GameCoreConfig::ChannelRussia);
  ReadOnly(config, "ChannelRussiaGoogle", &GameCoreConfig::ChannelRussiaGoogle);
  ReadOnly(config, "ChannelRussiaOfficial", &GameCoreConfig::ChannelRussiaOfficial);
  ReadOnly(config, "ChannelOfficial", &GameCoreConfig::ChannelOfficial);
  ReadOnly(config, "ChannelTest", &GameCoreConfig::ChannelTest);
  ReadOnly(config, "ChannelEmpty", &GameCoreConfig::ChannelEmpty);
  ReadOnly(config, "ChannelHobrimIOS", &GameCoreConfig::ChannelHobrimIOS);
  ReadOnly(config, "ChannelHobrimIOSHW", &GameCoreConfig::ChannelHobrimIOSHW);
  ReadOnly(config, "ChannelRussiaIOS", &GameCoreConfig::ChannelRussiaIOS);
  ReadOnly(config, "ChannelApple", &GameCoreConfig::ChannelApple);
  ReadOnly(config, "ChannelOska", &GameCoreConfig::ChannelOska);
  ReadOnly(config, "ChannelLicense", &GameCoreConfig::ChannelLicense);
  ReadOnly(config, "ChannelJiuYou", &GameCoreConfig::ChannelJiuYou);
  ReadOnly(config, "ChannelFlySDKTest", &GameCoreConfig::ChannelFlySDKTest);
  ReadOnly(config, "BUNDLE_VERSION_CODE", &GameCoreConfig::BUNDLE_VERSION_CODE);
  ReadOnly(config, "MobAppKey", &GameCoreConfig::MobAppKey);
  ReadOnly(config, "MobAppSecret", &GameCoreConfig::MobAppSecret);
  // A write here can change the language at run time: with LuaLocale empty, storing "language:ru"
  // makes the next GameText lookup use "ru_ru".
  Mutable(config, "PackageCustomString", &GameCoreConfig::PackageCustomString);
  Mutable(config, "showLanguageSwitchButton", &GameCoreConfig::showLanguageSwitchButton);
  Mutable(config, "useEditorPM", &GameCoreConfig::useEditorPM);
  // UrlJson and tag start empty and are filled while the program runs. Reading through the pointer
  // is what lets Lua see the later values.
  Mutable(config, "UrlJson", &GameCoreConfig::UrlJson);
  Mutable(config, "tag", &GameCoreConfig::tag);
  Mutable(config, "_testDisableWebsocket", &GameCoreConfig::_testDisableWebsocket);
  Mutable(config, "PM_WX_ENABLED", &GameCoreConfig::PM_WX_ENABLED);
  Mutable(config, "PM_AP_ENABLED", &GameCoreConfig::PM_AP_ENABLED);

  // These are C++ methods bound as properties, so even those named Get... are registered as values
  // to read, not as functions to call. Without a setter, Lua cannot replace the private values
  // behind them.
  config.StaticProperty("IsTestEnvironment", &GameCoreConfig::IsTestEnvironment)
      .StaticProperty("IsAdEnabled", &GameCoreConfig::IsAdEnabled)
      .StaticProperty("TestOpenId", &GameCoreConfig::TestOpenId)
      .StaticProperty("GetEnvironmentName", &GameCoreConfig::GetEnvironmentName)
      .StaticProperty("IsIgnoreCdnCode", &GameCoreConfig::IsIgnoreCdnCode)
      .StaticProperty("GetCoreConfigClientVersion", &GameCoreConfig::GetCoreConfigClientVersion)
      .StaticProperty("IsDebugMode", &GameCoreConfig::IsDebugMode)
      .StaticProperty("IsEnableReporter", &GameCoreConfig::IsEnableReporter)
      .StaticProperty("IsOfflineMode", &GameCoreConfig::IsOfflineMode)
      .StaticProperty("GetAppId", &GameCoreConfig::GetAppId)
      .StaticProperty("IsChatEnabled", &GameCoreConfig::IsChatEnabled)
      .StaticProperty("ChannelId", &GameCoreConfig::ChannelId);
}
