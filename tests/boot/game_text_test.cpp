/*
 * Tests how the locale is chosen and which texts follow from it. The choice is tried on its own by
 * handing DecideLocale a Facts object that holds the answers of build, system and device. The live
 * tests install a device and go through GetLocale and GetText, which read global state.
 * GameText::LuaLocale is part of that state and outranks the device, so it has to be reset before
 * a test can rely on the device's language.
 */
#include "boot/game_text.h"

#include <gtest/gtest.h>

#include "engine/ui/font.h"
#include "platform/platform_interface.h"

namespace {

using engine::SystemLanguage;

// Facts given outright; the ones a rule should never need say so when asked.
struct Facts final : GameText::LocaleFacts {
  // Unset means that the Lua code has made no choice, which lets the later rules decide.
  std::optional<std::string> luaLocale;
  std::string options;
  // The default channel has no rule of its own and ends at the device, so untouched Facts give
  // en_us. A case therefore states just what differs.
  std::string channel = "taptap";
  engine::SystemLanguage systemLanguage = engine::SystemLanguage::Unknown;
  std::string stored;
  std::string language = "en";
  std::string country = "US";
  // Mutable because the interface makes StoredLanguage const, yet the call has to leave a trace.
  mutable bool storedAsked = false;

  std::optional<std::string> LuaLocale() const override { return luaLocale; }
  std::string PackageCustomString() const override { return options; }
  std::string ChannelId() const override { return channel; }
  engine::SystemLanguage SystemLanguage() const override { return systemLanguage; }
  std::string StoredLanguage() const override {
    storedAsked = true;
    return stored;
  }
  std::string DeviceLanguage() const override { return language; }
  std::string DeviceCountry() const override { return country; }
};

struct LocaleCase {
  const char* what;
  Facts facts;
  const char* locale;
};

// Unless told otherwise the system language is unknown and the device is English in the US. A
// result such as zh_cn for "huawei" must then come from the channel's rule, since the device would
// have led to en_us.
Facts Channel(std::string channel, SystemLanguage system = SystemLanguage::Unknown,
              std::string language = "en", std::string country = "US") {
  Facts facts;
  facts.channel = std::move(channel);
  facts.systemLanguage = system;
  facts.language = std::move(language);
  facts.country = std::move(country);
  return facts;
}

TEST(GameTextLocale, FirstRuleThatAppliesDecides) {
  // Three rules apply with three different answers: the Lua choice ja_jp, the option en_us and the
  // channel zh_cn. Getting ja_jp shows which one comes first.
  Facts forced = Channel("huawei");
  forced.luaLocale = "ja_jp";
  forced.options = "language:en";
  Facts outside = Channel("taptap");
  outside.luaLocale = "de_de";
  // Both options are present, behind other text, so they are searched for inside the string and
  // English is tried first. Without them "huawei" would give zh_cn.
  Facts english = Channel("huawei");
  english.options = "x language:en language:ru";
  Facts russian = Channel("huawei", SystemLanguage::English);
  russian.options = "language:ru";
  // The device alone would give zh_tw on this channel, so ko_kr can only come from the stored
  // language.
  Facts lumboStored = Channel("lumbo", SystemLanguage::English, "zh", "CN");
  lumboStored.stored = "ko_kr";
  // A stored language is passed on as it is, even if no table of texts exists for it.
  Facts lumboOutside = Channel("lumbo");
  lumboOutside.stored = "de_de";

  // Many cases set the other facts against the expected answer. "applehobrimioshw" is English even
  // on a simplified Chinese system in China. Plain Chinese matches neither the simplified nor the
  // traditional rule: "russia" then falls back to ru_ru, while "google" goes on to the device,
  // where the country decides, CN giving zh_cn and HK zh_tw. "lumbo" ignores the country, so zh
  // with CN is still zh_tw there. Language and country are compared without regard to letter case.
  const std::vector<LocaleCase> cases = {
      {"the Lua code's choice first", forced, "ja_jp"},
      {"even outside the six", outside, "de_de"},
      {"language:en before language:ru", english, "en_us"},
      {"language:ru", russian, "ru_ru"},
      // Chinese stores and partners.
      {"huawei", Channel("huawei"), "zh_cn"},
      {"xiaomi", Channel("xiaomi"), "zh_cn"},
      {"minigame", Channel("minigame"), "zh_cn"},
      {"quickgame", Channel("quickgame"), "zh_cn"},
      {"oppo", Channel("oppo"), "zh_cn"},
      {"vivo", Channel("vivo"), "zh_cn"},
      {"hobrimmqaw", Channel("hobrimmqaw"), "zh_cn"},
      {"hobrimmqawjlb", Channel("hobrimmqawjlb"), "zh_cn"},
      {"hobrimquicksdk", Channel("hobrimquicksdk"), "zh_cn"},
      {"applehobrimios", Channel("applehobrimios"), "zh_cn"},
      {"hobrimhuawei", Channel("hobrimhuawei"), "zh_cn"},
      {"applehobrimioshw", Channel("applehobrimioshw", SystemLanguage::ChineseSimplified, "zh", "CN"),
       "en_us"},
      // Russian builds by the system language.
      {"russia, English", Channel("russia", SystemLanguage::English), "en_us"},
      {"russia, simplified", Channel("russia", SystemLanguage::ChineseSimplified), "zh_cn"},
      {"tessu, traditional", Channel("tessu", SystemLanguage::ChineseTraditional), "zh_tw"},
      {"russia, French", Channel("russia", SystemLanguage::French), "ru_ru"},
      {"russia, plain Chinese", Channel("russia", SystemLanguage::Chinese, "zh", "CN"), "ru_ru"},
      // Lumbo: the stored language, else the device language.
      {"lumbo, stored", lumboStored, "ko_kr"},
      {"lumbo, stored outside the six", lumboOutside, "de_de"},
      {"lumbo, device zh", Channel("lumbo", SystemLanguage::English, "ZH", "CN"), "zh_tw"},
      {"lumbo, device en", Channel("lumbo", SystemLanguage::Chinese, "en", "CN"), "en_us"},
      // Google Play by the system language, else on to the device.
      {"google, English", Channel("google", SystemLanguage::English, "zh", "CN"), "en_us"},
      {"google, Japanese", Channel("google", SystemLanguage::Japanese), "ja_jp"},
      {"google, Korean", Channel("google", SystemLanguage::Korean), "ko_kr"},
      {"google, Russian", Channel("google", SystemLanguage::Russian), "ru_ru"},
      {"google, Ukrainian", Channel("google", SystemLanguage::Ukrainian), "ru_ru"},
      {"google, simplified", Channel("google", SystemLanguage::ChineseSimplified), "zh_cn"},
      {"google, traditional", Channel("google", SystemLanguage::ChineseTraditional), "zh_tw"},
      {"google, German", Channel("google", SystemLanguage::German, "de", "DE"), "en_us"},
      {"google, plain Chinese in China", Channel("google", SystemLanguage::Chinese, "zh", "CN"), "zh_cn"},
      {"google, plain Chinese elsewhere", Channel("google", SystemLanguage::Chinese, "zh", "HK"), "zh_tw"},
      // Every other channel: the device.
      {"taptap, zh TW", Channel("taptap", SystemLanguage::English, "zh", "TW"), "zh_tw"},
      {"taptap, zh CN", Channel("taptap", SystemLanguage::English, "zh", "CN"), "zh_cn"},
      {"taptap, letter case", Channel("taptap", SystemLanguage::English, "Zh", "cN"), "zh_cn"},
      {"taptap, en in China", Channel("taptap", SystemLanguage::ChineseSimplified, "en", "CN"), "en_us"},
      {"taptap, ja", Channel("taptap", SystemLanguage::Japanese, "ja", "JP"), "en_us"},
      {"the test channel", Channel("", SystemLanguage::Russian, "zh", ""), "zh_tw"},
  };
  for (const LocaleCase& c : cases) EXPECT_EQ(GameText::DecideLocale(c.facts), c.locale) << c.what;
}

// Uses a separate Facts for each channel because the flag is never set back. A rule that fetched
// the stored language up front would pass the table of cases above and fail here.
TEST(GameTextLocale, TheStoredLanguageIsReadOnlyByTheRuleThatUsesIt) {
  Facts taptap = Channel("taptap");
  GameText::DecideLocale(taptap);
  EXPECT_FALSE(taptap.storedAsked);
  Facts lumbo = Channel("lumbo");
  GameText::DecideLocale(lumbo);
  EXPECT_TRUE(lumbo.storedAsked);
}

// The live decision on this build (channel "taptap", no options), with the device's answers installed.
class GameTextLive : public ::testing::Test {
 protected:
  // The strings are returned anew on each call, so a test can change language or country halfway
  // through by way of the device pointer.
  struct Device final : Plexa::PlatformInterface {
    std::string language = "en";
    std::string country = "US";
    std::string Language() override { return language; }
    std::string Country() override { return country; }
  };

  GameTextLive() {
    auto owned = std::make_unique<Device>();
    // Taken before the move, which leaves owned empty. From then on the platform interface owns
    // the device and this pointer merely looks at it.
    device = owned.get();
    previous = Plexa::PlatformInterface::SetInstance(std::move(owned));
  }
  // Puts the earlier platform back and lets go of the test's device, so the device pointer must
  // not be used after this. Clearing LuaLocale keeps one test's choice from deciding the locale in
  // the next.
  ~GameTextLive() override {
    Plexa::PlatformInterface::SetInstance(std::move(previous));
    GameText::LuaLocale.reset();
  }

  Device* device;
  std::unique_ptr<Plexa::PlatformInterface> previous;
};

TEST_F(GameTextLive, TheDeviceLanguageDecidesOnThisBuildAndEveryCallAsksAgain) {
  EXPECT_EQ(GameText::GetLocale(), "en_us");
  EXPECT_EQ(GameText::GetText("RetryButton"), "Retry");
  device->language = "zh";
  device->country = "TW";
  EXPECT_EQ(GameText::GetLocale(), "zh_tw");
  EXPECT_EQ(GameText::GetText("RetryButton"), "重試");
  // The locale is zh_tw at this point, so IsCN covers traditional Chinese as well.
  EXPECT_TRUE(GameText::IsCN());
  // Nothing but the country changes between the two calls. A locale remembered from the earlier
  // call would still give the traditional text.
  device->country = "CN";
  EXPECT_EQ(GameText::GetText("RetryButton"), "重试");
}

TEST_F(GameTextLive, TheLuaLocaleChoosesTheTable) {
  GameText::LuaLocale = "ja_jp";
  EXPECT_EQ(GameText::GetText("ErrorTitle"), "エラー");
  EXPECT_FALSE(GameText::IsCN());
  GameText::LuaLocale = "de_de";  // outside the six: the simplified Chinese texts
  EXPECT_EQ(GameText::GetText("ErrorTitle"), "错误");
  // IsCN goes by the locale and not by the table in use: de_de shows simplified Chinese texts and
  // still does not count.
  EXPECT_FALSE(GameText::IsCN());
  GameText::LuaLocale = "ko_kr";
  EXPECT_EQ(GameText::GetText("NetworkErrorMsg"), "연결에 실패. 네트워크를 확인하세요.");
  GameText::LuaLocale = "ru_ru";
  EXPECT_EQ(GameText::GetText("NetworkErrorMsg"), "Ошибка соединения.");
}

TEST_F(GameTextLive, EveryLocaleHasTheTenTextsAndOnlyThose) {
  const char* keys[] = {"StartGame", "GetCatalogVersion", "UpdateCatalog",   "UpdateCodeMd5", "EnterPreload",
                        "Download",  "ErrorTitle",        "NetworkErrorMsg", "RetryButton",   "Updating"};
  for (const char* locale : {"zh_cn", "zh_tw", "en_us", "ru_ru", "ja_jp", "ko_kr"}) {
    GameText::LuaLocale = locale;
    for (const char* key : keys) EXPECT_FALSE(GameText::GetText(key).empty()) << locale << " " << key;
    // An unknown key throws instead of giving an empty text, so a misspelt key cannot pass
    // unnoticed.
    EXPECT_THROW(GameText::GetText("Loading"), std::invalid_argument) << locale;
    // The same letters as "ErrorTitle" in lower case: keys are compared exactly.
    EXPECT_THROW(GameText::GetText("errortitle"), std::invalid_argument) << locale;
  }
}

// The expected texts are literal, including Chinese words in the Korean table and English ones in
// the Russian table. Tidying up a translation will fail here and needs a deliberate change of this
// test.
TEST_F(GameTextLive, TextsThatLookOddAreKeptAsTheyAre) {
  GameText::LuaLocale = "zh_tw";
  EXPECT_EQ(GameText::GetText("NetworkErrorMsg"), "網絡連接异常，請檢查您的網絡是否暢通。");
  EXPECT_EQ(GameText::GetText("GetCatalogVersion"), "正在清理甲板");
  GameText::LuaLocale = "ko_kr";
  EXPECT_EQ(GameText::GetText("GetCatalogVersion"), "甲板을 청소 중입니다");
  EXPECT_EQ(GameText::GetText("Updating"), "更新中");
  GameText::LuaLocale = "ru_ru";
  EXPECT_EQ(GameText::GetText("Updating"), "Updating");
  GameText::LuaLocale = "en_us";
  EXPECT_EQ(GameText::GetText("StartGame"), "Dezer Idodiza taking off");
}

TEST(GameTextFont, TheBuiltInFontIsTheSameObjectEveryCall) {
  engine::Font* font = GameText::GetFont();
  ASSERT_NE(font, nullptr);
  // Compares addresses: callers share one font object, and none is created per call.
  EXPECT_EQ(GameText::GetFont(), font);
  EXPECT_EQ(font->Name(), engine::Resources::kDefaultFontName);
  // An unknown font name gives null, not the default font.
  EXPECT_EQ(engine::Resources::GetBuiltinFont("Missing.ttf"), nullptr);
}

}  // namespace
