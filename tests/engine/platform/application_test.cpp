/*
 * Checks the process-wide Application: a test fills an AppConfig, hands it to Configure and reads
 * the result through static getters. That state outlives a test, so the fixture configures the
 * defaults again afterwards, and ScopedEnv undoes changes to the environment variables from which
 * default folders and language come. Low-memory listeners survive Configure and have to be removed
 * one by one. The locale parser is tested without the fixture, as its cases pass the text in
 * directly.
 */
#include "engine/platform/application.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "engine/log.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

using TempFolder = test_support::TempDir;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
 public:
  // Copies the old value into a string, because the pointer from getenv may stop being valid once
  // the variable changes. A null value unsets the variable, which is not the same as setting it to
  // an empty text.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value) {
      setenv(name, value, 1);
    } else {
      unsetenv(name);
    }
  }
  // Objects for the same variable can be nested: they are destroyed in reverse order, so the inner
  // one puts back what the outer one had set.
  ~ScopedEnv() {
    if (old_) {
      setenv(name_, old_->c_str(), 1);
    } else {
      unsetenv(name_);
    }
  }

 private:
  // Held as a pointer and not copied, so the name has to outlive the object; the tests pass
  // literals.
  const char* name_;
  // Empty when the variable was not set at all, so that the destructor unsets it instead of
  // leaving an empty value.
  std::optional<std::string> old_;
};

class ApplicationTest : public ::testing::Test {
 protected:
  // Runs after the test's local ScopedEnv objects are gone and before folder_ is destroyed, so the
  // defaults return under the original environment and Application lets go of paths in the folder
  // first.
  ~ApplicationTest() override { Application::Configure(AppConfig{}); }
  TempFolder folder_;
};

TEST_F(ApplicationTest, ConfiguredPathsAreAbsoluteAndTheDataFolderIsMadeOnDemand) {
  AppConfig config;
  // Appending an empty part leaves a trailing slash, which the path read back must not have.
  config.dataPath = folder_.Path() / "files" / "";
  config.packagedAssetsPath = folder_.Path() / "assets";
  // The folder x is not created here, yet x/../data has to come back as plain data.
  config.applicationDataPath = folder_.Path() / "x" / ".." / "data";
  config.settingsPath = folder_.Path() / "prefs" / "settings.db";
  Application::Configure(config);

  // Has to come before the first DataPath call, since that call makes the folder and Configure
  // does not.
  EXPECT_FALSE(fs::exists(folder_.Path() / "files"));
  EXPECT_EQ(Application::DataPath(), (folder_.Path() / "files").string());
  EXPECT_TRUE(fs::is_directory(folder_.Path() / "files"));
  EXPECT_EQ(Application::PackagedAssetsPath(), (folder_.Path() / "assets").string());
  EXPECT_EQ(Application::ApplicationDataPath(), (folder_.Path() / "data").string());
  EXPECT_EQ(Application::SettingsPath(), (folder_.Path() / "prefs" / "settings.db").string());

  // The working folder is switched back before DataPath is read, so the test passes only if a
  // relative path is resolved during Configure. Resolved later, it would land under the old
  // working folder.
  const fs::path before = fs::current_path();
  fs::current_path(folder_.Path());
  config.dataPath = "relative";
  Application::Configure(config);
  fs::current_path(before);
  EXPECT_EQ(Application::DataPath(), (folder_.Path() / "relative").string());
}

TEST_F(ApplicationTest, DefaultsLiveUnderTheUsersDataFolderWithSettingsBesideTheDataFolder) {
  // With XDG_DATA_HOME unset the user's data folder is .local/share under HOME, so both variables
  // are needed to bring the defaults into the temporary folder.
  ScopedEnv home("HOME", folder_.Path().c_str());
  ScopedEnv xdg("XDG_DATA_HOME", nullptr);
  AppConfig config;
  config.identifier = "com.example.game";
  Application::Configure(config);

  const fs::path base = folder_.Path() / ".local" / "share" / "zerun" / "com.example.game";
  const fs::path files = Application::DataPath();
  const fs::path settings = Application::SettingsPath();
  EXPECT_EQ(files.parent_path(), base);
  EXPECT_EQ(fs::path(Application::PackagedAssetsPath()).parent_path(), base);
  EXPECT_EQ(fs::path(Application::ApplicationDataPath()).parent_path(), base);
  EXPECT_TRUE(settings.string().starts_with(base.string()));
  // The host deletes and rewrites folders under its data folder; the settings must not be there.
  EXPECT_FALSE(settings.string().starts_with(files.string() + "/"));
  EXPECT_NE(settings.parent_path(), files);

  // Only the data folder's path given: its settings sit next to it, not in someone else's place.
  AppConfig other;
  other.dataPath = folder_.Path() / "run1" / "files";
  Application::Configure(other);
  // Two steps up, because the settings file has a folder of its own beside files: run1, then that
  // folder, then the file.
  EXPECT_EQ(fs::path(Application::SettingsPath()).parent_path().parent_path(), folder_.Path() / "run1");
}

TEST_F(ApplicationTest, SettingsInsideTheDataFolderAreRefused) {
  const fs::path files = folder_.Path() / "files";
  struct Case {
    fs::path settings;
    bool refused;
  };
  // The check has to work on normalised paths and whole components. files/../files/settings.db is
  // files/settings.db and is refused, while files-settings and filesettings.db merely begin with
  // the same letters and are allowed.
  const Case cases[] = {
      {files / "settings.db", true},
      {files / "deep" / "settings.db", true},
      {files / ".." / "files" / "settings.db", true},
      {folder_.Path() / "files-settings" / "settings.db", false},
      {folder_.Path() / "filesettings.db", false},
  };
  for (const Case& c : cases) {
    AppConfig config;
    config.dataPath = files;
    config.settingsPath = c.settings;
    if (c.refused) {
      EXPECT_THROW(Application::Configure(config), std::invalid_argument) << c.settings;
    } else {
      EXPECT_NO_THROW(Application::Configure(config)) << c.settings;
    }
  }
}

TEST_F(ApplicationTest, IdentifiersThatAreNotOneFolderNameAreRefused) {
  // The identifier names one folder in the default paths, so anything that would climb, nest or
  // stay in place is refused, with both kinds of slash counted as separators.
  for (const char* identifier : {"", ".", "..", "../escape", "a/b", "a\\b", "with space"}) {
    AppConfig config;
    config.identifier = identifier;
    EXPECT_THROW(Application::Configure(config), std::invalid_argument) << '"' << identifier << '"';
  }
  AppConfig config;
  config.identifier = "com.zerun.puzzle-2_test";
  config.version = "2.4.1";
  Application::Configure(config);
  EXPECT_EQ(Application::Identifier(), "com.zerun.puzzle-2_test");
  EXPECT_EQ(Application::Version(), "2.4.1");
}

TEST_F(ApplicationTest, QuitAndOpenedAddressesAreRecordedUntilTheNextConfigure) {
  LogCapture log;
  // Quit only records the request and the code, so the test carries on after it.
  EXPECT_FALSE(Application::QuitRequested());
  Application::Quit(3);
  EXPECT_TRUE(Application::QuitRequested());
  EXPECT_EQ(Application::ExitCode(), 3);

  Application::OpenURL("https://example.com/download?id=1");
  Application::OpenURL("market://details\n[error] forged");
  EXPECT_THAT(Application::OpenedURLs(),
              ElementsAre("https://example.com/download?id=1", "market://details\n[error] forged"));
  EXPECT_TRUE(log.Contains(LogLevel::Info, "Application: open URL https://example.com/download?id=1"));
  // OpenedURLs keeps the real newline, while the log shows it as a backslash and an n, so one
  // address makes one log line.
  EXPECT_EQ(log.Lines().back().text, "Application: open URL market://details\\n[error] forged")
      << "an address from outside stays on its line";

  Application::Configure(AppConfig{});
  EXPECT_FALSE(Application::QuitRequested());
  EXPECT_EQ(Application::ExitCode(), 0);
  EXPECT_TRUE(Application::OpenedURLs().empty());
}

TEST_F(ApplicationTest, PlatformIsTheBuildsUnlessConfigured) {
#if defined(__linux__) && !defined(__ANDROID__)
  EXPECT_EQ(Application::Platform(), RuntimePlatform::Linux);
  EXPECT_FALSE(Application::IsMobilePlatform());
#endif
  struct Case {
    RuntimePlatform platform;
    bool mobile;
  };
  // The configured platform replaces that of the build, so the mobile answers can be checked on a
  // desktop.
  for (const Case& c : {Case{RuntimePlatform::Android, true}, Case{RuntimePlatform::IOS, true},
                        Case{RuntimePlatform::Windows, false}, Case{RuntimePlatform::MacOS, false}}) {
    AppConfig config;
    config.platform = c.platform;
    Application::Configure(config);
    EXPECT_EQ(Application::Platform(), c.platform);
    EXPECT_EQ(Application::IsMobilePlatform(), c.mobile);
  }
}

TEST(SystemLanguageFromLocaleTest, ReadsTheLanguageOfLocaleTexts) {
  struct Case {
    const char* locale;
    SystemLanguage language;
  };
  // The encoding and the @ modifier are ignored. Chinese needs more than the language code: the
  // region decides between simplified and traditional (CN and SG against TW and HK), a script such
  // as Hant outranks the region, and zh alone stays plain Chinese. C and POSIX name no language.
  const Case cases[] = {
      {"en_US.UTF-8", SystemLanguage::English},
      {"en", SystemLanguage::English},
      {"ja_JP.eucJP", SystemLanguage::Japanese},
      {"ko_KR", SystemLanguage::Korean},
      {"ru_RU.KOI8-R", SystemLanguage::Russian},
      {"uk_UA.UTF-8", SystemLanguage::Ukrainian},
      {"de_DE@euro", SystemLanguage::German},
      {"pt_BR", SystemLanguage::Portuguese},
      {"nb_NO", SystemLanguage::Norwegian},
      {"zh_CN.UTF-8", SystemLanguage::ChineseSimplified},
      {"zh_SG", SystemLanguage::ChineseSimplified},
      {"zh-Hans", SystemLanguage::ChineseSimplified},
      {"zh_TW.Big5", SystemLanguage::ChineseTraditional},
      {"zh_HK", SystemLanguage::ChineseTraditional},
      {"zh-Hant-CN", SystemLanguage::ChineseTraditional},
      {"zh", SystemLanguage::Chinese},
      {"zh.UTF-8", SystemLanguage::Chinese},
      {"English_United States.1252", SystemLanguage::English},
      {"C", SystemLanguage::Unknown},
      {"C.UTF-8", SystemLanguage::Unknown},
      {"POSIX", SystemLanguage::Unknown},
      {"", SystemLanguage::Unknown},
      {"xx_YY", SystemLanguage::Unknown},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(SystemLanguageFromLocale(c.locale), c.language)
        << c.locale << " gave " << SystemLanguageName(SystemLanguageFromLocale(c.locale));
  }
}

TEST_F(ApplicationTest, SystemLanguageFollowsTheLocaleEnvironmentUnlessConfigured) {
  // All three variables are pinned, so that the locale of the machine running the test cannot show
  // through.
  ScopedEnv all("LC_ALL", nullptr);
  ScopedEnv messages("LC_MESSAGES", nullptr);
  ScopedEnv lang("LANG", "ru_RU.UTF-8");
  EXPECT_EQ(Application::SystemLanguage(), SystemLanguage::Russian);
  {
    // LC_ALL outranks LC_MESSAGES, which outranks LANG. Configure is not called in between, so the
    // environment has to be looked at again on each of these reads.
    ScopedEnv messagesSet("LC_MESSAGES", "uk_UA.UTF-8");
    EXPECT_EQ(Application::SystemLanguage(), SystemLanguage::Ukrainian);
    ScopedEnv allSet("LC_ALL", "zh_TW.UTF-8");
    EXPECT_EQ(Application::SystemLanguage(), SystemLanguage::ChineseTraditional);
  }
  {
    // An empty value does not count as set.
    ScopedEnv allEmpty("LC_ALL", "");
    // LC_MESSAGES is unset again here, so passing over the empty LC_ALL leads on to LANG.
    EXPECT_EQ(Application::SystemLanguage(), SystemLanguage::Russian);
  }
  AppConfig config;
  config.systemLanguage = SystemLanguage::Korean;
  Application::Configure(config);
  EXPECT_EQ(Application::SystemLanguage(), SystemLanguage::Korean);
}

TEST_F(ApplicationTest, LowMemoryReachesEveryListenerUntilRemoved) {
  std::vector<std::string> heard;
  const int first = Application::AddLowMemoryListener([&] { heard.push_back("first"); });
  // Declared before the listener is added, because the lambda captures it by reference and reads
  // the id only when it runs, after the assignment.
  int once = 0;
  once = Application::AddLowMemoryListener([&] {
    heard.push_back("once");
    Application::RemoveLowMemoryListener(once);
  });
  const int last = Application::AddLowMemoryListener([&] { heard.push_back("last"); });

  Application::NotifyLowMemory();
  // One listener removes itself during the call; the one after it must still be reached, so the
  // round has to cope with its list changing.
  EXPECT_THAT(heard, ElementsAre("first", "once", "last"));

  heard.clear();
  Application::RemoveLowMemoryListener(first);
  // Configure keeps the listeners, so only last is heard: first was removed by hand and once by
  // itself.
  Application::Configure(AppConfig{});
  Application::NotifyLowMemory();
  EXPECT_THAT(heard, ElementsAre("last"));
  // The lambdas refer to locals of this test. Left registered, this one would write to a destroyed
  // vector at the next notification.
  Application::RemoveLowMemoryListener(last);
}

}  // namespace
}  // namespace engine
