// The running application: its folders, identity, platform, language, quit requests and notices.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class RuntimePlatform { Linux, Windows, MacOS, Android, IOS };

// The operating system's language as the engine reports it. Chinese is reported with its script
// when the locale says which one, else as plain Chinese.
enum class SystemLanguage {
  Unknown,
  Arabic,
  Chinese,
  ChineseSimplified,
  ChineseTraditional,
  Czech,
  Danish,
  Dutch,
  English,
  Finnish,
  French,
  German,
  Greek,
  Hebrew,
  Hungarian,
  Indonesian,
  Italian,
  Japanese,
  Korean,
  Norwegian,
  Polish,
  Portuguese,
  Romanian,
  Russian,
  Spanish,
  Swedish,
  Thai,
  Turkish,
  Ukrainian,
  Vietnamese,
};

// A locale text such as "zh_TW.UTF-8", "pt_BR", "zh-Hans-CN" or "en" to its language;
// "C", "POSIX" and anything unrecognised give Unknown.
SystemLanguage SystemLanguageFromLocale(std::string_view locale);
std::string_view SystemLanguageName(SystemLanguage language);

// What the runner or a test decides about the application. Empty paths take their defaults under
// the base folder $HOME/.local/share/zerun/<identifier>/.
struct AppConfig {
  std::string identifier = "com.zerun.puzzle";
  std::string version = "1.0.0";
  // The host's writable data folder (downloaded code, catalogues, copied bundles). The host deletes and
  // rewrites folders below it, so the stored settings file must never be inside it.
  std::filesystem::path dataPath;
  // The read-only assets packaged with the application (the core archive, the digest list, bundles).
  std::filesystem::path packagedAssetsPath;
  // The application's own data folder, where its installed files live.
  std::filesystem::path applicationDataPath;
  std::filesystem::path settingsPath;
  // Unset: the platform this was built for.
  std::optional<RuntimePlatform> platform;
  // Unset: from the locale environment (LC_ALL, LC_MESSAGES, LANG).
  std::optional<engine::SystemLanguage> systemLanguage;
  // What the application was started with, as a desktop program's command line.
  std::vector<std::string> commandLineArgs;
};

class Application {
 public:
  // Replaces the whole configuration and starts afresh: the quit request and the opened addresses
  // are cleared and the stored settings are reopened at the new settings path on next use.
  // Throws std::invalid_argument when the settings file would lie inside the writable data folder.
  static void Configure(const AppConfig& config);

  // Folders without a trailing separator, as configured. The writable data folder is created when
  // first asked for.
  static std::string DataPath();
  static std::string PackagedAssetsPath();
  static std::string ApplicationDataPath();
  static std::string SettingsPath();

  static void Quit(int exitCode = 0);
  // Called by Quit, after the request is recorded; a runner that must stop at once installs one.
  static void SetQuitHandler(std::function<void(int exitCode)> handler);
  static bool QuitRequested();
  static int ExitCode();

  // The configured command line: empty unless the runner gives one.
  static const std::vector<std::string>& CommandLineArgs();

  static RuntimePlatform Platform();
  static bool IsMobilePlatform();
  static std::string Version();
  static std::string Identifier();
  static std::string EngineVersion();
  static engine::SystemLanguage SystemLanguage();

  // There is no browser here: the address is recorded and logged.
  static void OpenURL(std::string_view url);
  static const std::vector<std::string>& OpenedURLs();

  // Listeners stay across Configure: they belong to the components that added them.
  static int AddLowMemoryListener(std::function<void()> listener);
  static void RemoveLowMemoryListener(int id);
  // The system's low-memory notice; the runner or a test raises it on the main thread.
  static void NotifyLowMemory();
};

}  // namespace engine
