/*
 * Chooses the player's locale and supplies the few texts shown during boot, before other text
 * sources are needed. DecideLocale is a chain of rules over a LocaleFacts object, and the first
 * rule that applies wins; LiveFacts feeds it the real settings and device, while another
 * LocaleFacts can feed it fixed values. GetText and IsCN ask GetLocale afresh on each call, so a
 * changed LuaLocale or package option takes effect at once. The text tables are constant after
 * their first use.
 */
#include "boot/game_text.h"

#include <algorithm>
#include <map>
#include <stdexcept>

#include "boot/game_core_config.h"
#include "engine/platform/stored_settings.h"
#include "engine/ui/font.h"
#include "platform/platform_interface.h"

namespace {

using engine::SystemLanguage;
using TextTable = std::map<std::string, std::string, std::less<>>;

// The six tables, built on first use. Every table has the same ten keys.
// "zh_cn"
const TextTable& CN() {
  static const TextTable table{
      {"StartGame", "魔法飞船即将启航"},
      {"GetCatalogVersion", "正在清理甲板"},
      {"UpdateCatalog", "正在调制炼金药水"},
      {"UpdateCodeMd5", "Morvane大陆上空一片晴朗"},
      {"EnterPreload", "小型火元素正在为飞船充能"},
      {"Download", "前往下载"},
      {"ErrorTitle", "错误"},
      {"NetworkErrorMsg", "网络连接异常，请检查您的网络是否畅通。"},
      {"RetryButton", "重试"},
      {"Updating", "更新中"},
  };
  return table;
}

// "zh_tw"
const TextTable& CHT() {
  static const TextTable table{
      {"StartGame", "魔法飛船即將啟航"},
      {"GetCatalogVersion", "正在清理甲板"},
      {"UpdateCatalog", "正在調製煉金藥水"},
      {"UpdateCodeMd5", "Morvane大陸上空一片晴朗"},
      {"EnterPreload", "小型火元素正在為飛船充能"},
      {"Download", "前往下載"},
      {"ErrorTitle", "錯誤"},
      {"NetworkErrorMsg", "網絡連接异常，請檢查您的網絡是否暢通。"},
      {"RetryButton", "重試"},
      {"Updating", "更新中"},
  };
  return table;
}

// "en_us"
const TextTable& EN() {
  static const TextTable table{
      {"StartGame", "Dezer Idodiza taking off"},
      {"GetCatalogVersion", "Cleaning up deck"},
      {"UpdateCatalog", "Brewing alchemy potions"},
      {"UpdateCodeMd5", "The sky over Morvane is crystal clear"},
      {"EnterPreload", "Fire elementals powering up the airship"},
      {"Download", "Download"},
      {"ErrorTitle", "Error"},
      {"NetworkErrorMsg", "Connection Failed. Please check your network."},
      {"RetryButton", "Retry"},
      {"Updating", "Updating"},
  };
  return table;
}

// "ru_ru"
const TextTable& RU() {
  static const TextTable table{
      {"StartGame", "Волшебный корабль вот-вот отправится"},
      {"GetCatalogVersion", "Очищаем палубу"},
      {"UpdateCatalog", "Готовим алхимические зелья"},
      {"UpdateCodeMd5", "Над Morvane чистое небо"},
      {"EnterPreload", "Огненные элементали заправляют корабль"},
      {"Download", "Загрузить"},
      {"ErrorTitle", "Ошибка"},
      {"NetworkErrorMsg", "Ошибка соединения."},
      {"RetryButton", "Повторить"},
      {"Updating", "Updating"},
  };
  return table;
}

// "ja_jp"
const TextTable& JP() {
  static const TextTable table{
      {"StartGame", "魔法飛行船が間もなく出航"},
      {"GetCatalogVersion", "甲板を掃除中"},
      {"UpdateCatalog", "錬金薬を調合中"},
      {"UpdateCodeMd5", "Morvane大陸の空は快晴"},
      {"EnterPreload", "小型火元素が飛行船に充電中"},
      {"Download", "ダウンロードに進む"},
      {"ErrorTitle", "エラー"},
      {"NetworkErrorMsg", "接続に失敗しました。ネットワークを確認してください。"},
      {"RetryButton", "リトライ"},
      {"Updating", "更新中"},
  };
  return table;
}

// "ko_kr"
const TextTable& KR() {
  static const TextTable table{
      {"StartGame", "마법 비행선이 출항을 준비 중입니다"},
      {"GetCatalogVersion", "甲板을 청소 중입니다"},
      {"UpdateCatalog", "연금술 약물을 조제 중입니다"},
      {"UpdateCodeMd5", "Morvane 대륙의 하늘이 맑습니다"},
      {"EnterPreload", "작은 불 요소가 비행선에 에너지를 공급 중입니다"},
      {"Download", "다운로드로 이동하십시오."},
      {"ErrorTitle", "오류"},
      {"NetworkErrorMsg", "연결에 실패. 네트워크를 확인하세요."},
      {"RetryButton", "다시 해 보다"},
      {"Updating", "更新中"},
  };
  return table;
}

// Changes ASCII letters only: 'C' is 2 past 'A' and becomes 'c'. Bytes outside A to Z stay as they
// are, whatever the C locale.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Takes pointers so that listing the channel constants copies no strings; the comparison is on the
// text they point to, not on the addresses.
bool OneOf(const std::string& channel, std::initializer_list<const std::string*> channels) {
  return std::any_of(channels.begin(), channels.end(), [&](const std::string* c) { return *c == channel; });
}

// Every other case: the device's language and country.
std::string ByDevice(const GameText::LocaleFacts& facts) {
  // The country counts only for Chinese: "ZH" with "CN" gives "zh_cn", "zh" with "HK" or with no
  // country gives "zh_tw", and "ja" gives "en_us".
  if (Lower(facts.DeviceLanguage()) != "zh") return "en_us";
  return Lower(facts.DeviceCountry()) == "cn" ? "zh_cn" : "zh_tw";
}

// Reads each fact when it is asked for, so a rule that decides early spares the later queries,
// such as those to the platform.
class LiveFacts final : public GameText::LocaleFacts {
 public:
  std::optional<std::string> LuaLocale() const override { return GameText::LuaLocale; }
  std::string PackageCustomString() const override { return GameCoreConfig::PackageCustomString; }
  std::string ChannelId() const override { return GameCoreConfig::ChannelId(); }
  engine::SystemLanguage SystemLanguage() const override { return engine::Application::SystemLanguage(); }
  std::string StoredLanguage() const override {
    return engine::StoredSettings::Instance().GetString("Language");
  }
  std::string DeviceLanguage() const override { return Plexa::PlatformInterface::Instance().Language(); }
  std::string DeviceCountry() const override { return Plexa::PlatformInterface::Instance().Country(); }
};

}  // namespace

std::optional<std::string> GameText::LuaLocale;
engine::Font* GameText::mFont = nullptr;

// The order of the rules is part of the result: the Lua override, then package options, then the
// channel, and the device last. Moving a rule changes the locale wherever two of them apply.
std::string GameText::DecideLocale(const LocaleFacts& facts) {
  using C = GameCoreConfig;
  // Returned as it is, without a check against the known locales.
  if (std::optional<std::string> forced = facts.LuaLocale()) return *forced;

  const std::string options = facts.PackageCustomString();
  // English is tested first, so options that contain both languages give "en_us".
  if (Contains(options, "language:en")) return "en_us";
  if (Contains(options, "language:ru")) return "ru_ru";

  const std::string channel = facts.ChannelId();
  // Packages of these channels are Chinese whatever the device is set to.
  if (OneOf(channel, {&C::ChannelHuawei, &C::ChannelXiaomi, &C::ChannelMinigame, &C::ChannelQuickgame,
                      &C::ChannelOppo, &C::ChannelVivo, &C::ChannelHobrimMQAW, &C::ChannelHobrimMQAWJLB,
                      &C::ChannelHobrimQuickSDK, &C::ChannelHobrimIOS, &C::ChannelHobrimHuawei})) {
    return "zh_cn";
  }
  if (channel == C::ChannelHobrimIOSHW) return "en_us";

  if (OneOf(channel, {&C::ChannelRussia, &C::ChannelRussiaIOS})) {
    // Russian is the fallback here, so a system set to German, or to Chinese without a script,
    // gets "ru_ru".
    switch (facts.SystemLanguage()) {
      case SystemLanguage::English:
        return "en_us";
      case SystemLanguage::ChineseSimplified:
        return "zh_cn";
      case SystemLanguage::ChineseTraditional:
        return "zh_tw";
      default:
        return "ru_ru";
    }
  }

  if (channel == C::ChannelLumbo) {
    // A language stored earlier wins and is returned unchanged. Otherwise a Chinese device gets
    // "zh_tw" whatever its country, unlike in ByDevice.
    std::string stored = facts.StoredLanguage();
    if (!stored.empty()) return stored;
    return Lower(facts.DeviceLanguage()) == "zh" ? "zh_tw" : "en_us";
  }

  if (channel == C::ChannelGooglePlay) {
    // Plain "Chinese", without its script, is not decided here: the device's country tells.
    switch (facts.SystemLanguage()) {
      case SystemLanguage::English:
        return "en_us";
      case SystemLanguage::Japanese:
        return "ja_jp";
      case SystemLanguage::Korean:
        return "ko_kr";
      case SystemLanguage::Russian:
      case SystemLanguage::Ukrainian:
        return "ru_ru";
      case SystemLanguage::ChineseSimplified:
        return "zh_cn";
      case SystemLanguage::ChineseTraditional:
        return "zh_tw";
      default:
        // Leaves the switch and falls through to ByDevice. A German device ends up with "en_us";
        // plain Chinese with the country "TW" ends up with "zh_tw".
        break;
    }
  }
  return ByDevice(facts);
}

std::string GameText::GetLocale() {
  return DecideLocale(LiveFacts{});
}

const std::string& GameText::GetText(std::string_view key) {
  const std::string locale = GetLocale();
  // Chinese simplified is the last branch, so it serves "zh_cn" and also any locale without a
  // table, for example a forced "fr_fr".
  const TextTable& table = locale == "zh_tw"   ? CHT()
                           : locale == "en_us" ? EN()
                           : locale == "ru_ru" ? RU()
                           : locale == "ja_jp" ? JP()
                           : locale == "ko_kr" ? KR()
                                               : CN();
  // The table's std::less<> comparator lets the string_view be looked up without building a
  // std::string.
  const auto found = table.find(key);
  if (found == table.end())
    throw std::invalid_argument("GameText.GetText: no boot text has the key \"" + std::string(key) + "\"");
  // Refers into a static table, so it stays valid after the locale changes, but it then still
  // holds the text of the old locale.
  return found->second;
}

// True for both Chinese scripts, so it cannot be used to tell simplified from traditional.
bool GameText::IsCN() {
  const std::string locale = GetLocale();
  return locale == "zh_cn" || locale == "zh_tw";
}

// Looks the font up on first use and keeps the pointer for later calls. If the lookup yields null,
// the next call tries again.
engine::Font* GameText::GetFont() {
  if (mFont == nullptr) mFont = engine::Resources::GetBuiltinFont(engine::Resources::kDefaultFontName);
  return mFont;
}
