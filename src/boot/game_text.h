// GameText: the texts the host shows before the Lua code runs, in six locales, and the player's locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "engine/platform/application.h"

namespace engine {
class Font;
}

// Locales: "zh_cn", "zh_tw", "en_us", "ru_ru", "ja_jp", "ko_kr". Keys: the boot stage tips "StartGame",
// "GetCatalogVersion", "UpdateCatalog", "UpdateCodeMd5", "EnterPreload", and the notice window and
// loading texts "Download", "ErrorTitle", "NetworkErrorMsg", "RetryButton", "Updating".
class GameText {
 public:
  // What the locale decision reads. Each fact is asked for only when a rule needs it: the device's
  // answers may cost a call into the platform, the stored language a settings read.
  class LocaleFacts {
   public:
    virtual ~LocaleFacts() = default;
    virtual std::optional<std::string> LuaLocale() const = 0;
    virtual std::string PackageCustomString() const = 0;
    virtual std::string ChannelId() const = 0;
    virtual engine::SystemLanguage SystemLanguage() const = 0;
    // The stored setting "Language".
    virtual std::string StoredLanguage() const = 0;
    // The two-letter codes of the device's locale, in any letter case.
    virtual std::string DeviceLanguage() const = 0;
    virtual std::string DeviceCountry() const = 0;
  };

  // Set by the Lua code to force a locale, even one outside the six; overrides every other rule.
  static std::optional<std::string> LuaLocale;

  // Decided afresh on every call, so a change of any fact shows at the next one.
  static std::string GetLocale();
  // The key's text in the current locale; a locale outside the six reads the simplified Chinese texts.
  // Throws std::invalid_argument for a key that is not one of the ten.
  static const std::string& GetText(std::string_view key);
  static bool IsCN();
  // The engine's built-in default font, looked up on the first call and the same object afterwards.
  static engine::Font* GetFont();

  // The decision over the given facts; GetLocale passes the live ones.
  static std::string DecideLocale(const LocaleFacts& facts);

 private:
  static engine::Font* mFont;
};
