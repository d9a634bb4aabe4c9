/*
 * Holds the one process-wide application state and answers questions about it: folders, platform,
 * language, quit status, opened addresses and low-memory listeners. Public calls that need the
 * state go through State(), which builds a default configuration on first use, so calling
 * Configure is optional. Default and given configurations both pass through Resolve, which checks
 * the identifier, fills empty paths and refuses a settings file inside the writable data folder,
 * so later readers find finished paths. Locale parsing keeps no state of its own; SystemLanguage
 * feeds it an environment value when no language is configured.
 */
#include "engine/platform/application.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <map>
#include <stdexcept>
#include <system_error>

#include "engine/culture.h"
#include "engine/log.h"
#include "engine/platform/stored_settings.h"

#if defined(__APPLE__)
#include <TargetConditionals.h>
#endif

namespace engine {

namespace {

namespace fs = std::filesystem;

// The order of the tests matters: an iOS build defines __APPLE__ too, so it must be matched before
// the plain Apple branch gives MacOS. A system matched by no branch counts as Linux.
constexpr RuntimePlatform kBuildPlatform =
#if defined(__ANDROID__)
    RuntimePlatform::Android;
#elif defined(__APPLE__) && TARGET_OS_IPHONE
    RuntimePlatform::IOS;
#elif defined(__APPLE__)
    RuntimePlatform::MacOS;
#elif defined(_WIN32)
    RuntimePlatform::Windows;
#else
    RuntimePlatform::Linux;
#endif

struct AppState {
  AppConfig config;
  bool quitRequested = false;
  std::function<void(int)> quitHandler;
  int exitCode = 0;
  std::vector<std::string> openedUrls;
  std::map<int, std::function<void()>> lowMemoryListeners;
  int nextListenerId = 1;
};

// Works byte by byte; the lambda takes unsigned char because std::tolower is undefined for the
// negative values a plain char may hold.
std::string Lower(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return lower;
}

// An unset variable and an empty one look the same to callers. The value is copied because a later
// change to the environment may invalidate getenv's pointer.
std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::string(value) : std::string();
}

// The identifier names a folder of the default base, so it must stay one plain path component.
void CheckIdentifier(const std::string& identifier) {
  // Dots pass the character test, so "." and ".." are refused by name, and emptiness is tested
  // because std::all_of holds for an empty range.
  const bool plain = !identifier.empty() && identifier != "." && identifier != ".." &&
                     std::all_of(identifier.begin(), identifier.end(), [](unsigned char c) {
                       return std::isalnum(c) || c == '.' || c == '_' || c == '-';
                     });
  if (!plain) {
    throw std::invalid_argument("Application::Configure: identifier '" + identifier +
                                "' must be letters, digits, '.', '_' or '-'");
  }
}

fs::path BaseFolder(const std::string& identifier) {
  fs::path data = Env("XDG_DATA_HOME");
  if (data.empty() || !data.is_absolute()) {
    const std::string home = Env("HOME");
    data = home.empty() ? fs::temp_directory_path() / "zerun-home" / ".local" / "share"
                        : fs::path(home) / ".local" / "share";
  }
  return data / "zerun" / identifier;
}

// Makes a path absolute and drops a trailing separator: "/a/./b/" becomes "/a/b/", whose filename
// is empty, so its parent "/a/b" is taken. The root stays as it is. Resolve needs this form, since
// filename() of a path ending in a separator is empty and could not name the sibling settings
// folder.
fs::path Normal(const fs::path& path) {
  fs::path normal = fs::absolute(path).lexically_normal();
  if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path()) {
    normal = normal.parent_path();
  }
  return normal;
}

// Compares text only, so both paths should have the form Normal gives. Against /d/files,
// /d/files/s.db yields "s.db" and is inside, while /d/files-settings/s.db yields
// "../files-settings/s.db" and is not. The folder itself yields "." and counts as inside.
bool IsInside(const fs::path& path, const fs::path& folder) {
  const fs::path relative = path.lexically_relative(folder);
  return !relative.empty() && *relative.begin() != "..";
}

// The data path must be settled before the settings path, whose default derives from it: /d/files
// leads to /d/files-settings/settings.db. The inside check runs last, on the final form of both.
AppConfig Resolve(const AppConfig& given) {
  CheckIdentifier(given.identifier);
  AppConfig config = given;
  const fs::path base = BaseFolder(config.identifier);
  config.dataPath = Normal(given.dataPath.empty() ? base / "files" : given.dataPath);
  config.packagedAssetsPath =
      Normal(given.packagedAssetsPath.empty() ? base / "assets" : given.packagedAssetsPath);
  config.applicationDataPath =
      Normal(given.applicationDataPath.empty() ? base / "data" : given.applicationDataPath);
  if (given.settingsPath.empty()) {
    // A sibling of the writable data folder, so that each data folder has its own settings.
    const fs::path& files = config.dataPath;
    config.settingsPath = files.parent_path() / (files.filename().string() + "-settings") / "settings.db";
  } else {
    config.settingsPath = Normal(given.settingsPath);
  }
  if (IsInside(config.settingsPath, config.dataPath)) {
    throw std::invalid_argument("Application::Configure: settings file '" + config.settingsPath.string() +
                                "' lies inside the writable data folder '" + config.dataPath.string() +
                                "', which the host rewrites");
  }
  return config;
}

// Built on the first call, which is when the environment is read for the default folders. Should
// Resolve throw, the static stays uninitialised and the next call tries again.
AppState& State() {
  static AppState state = [] {
    AppState initial;
    initial.config = Resolve(AppConfig{});
    return initial;
  }();
  return state;
}

}  // namespace

SystemLanguage SystemLanguageFromLocale(std::string_view locale) {
  const std::vector<std::string> parts = LocaleParts(locale);
  // Relies on LocaleParts returning at least one part, and in lower case, as the literals compared
  // below are.
  const std::string& code = parts.front();
  if (code.empty() || code == "c" || code == "posix") return SystemLanguage::Unknown;

  if (code == "zh") {
    // The first telling part wins, so "hans" followed by "hk" gives ChineseSimplified: a script
    // placed before the region overrides it.
    for (std::size_t i = 1; i < parts.size(); ++i) {
      const std::string& part = parts[i];
      if (part == "hans" || part == "cn" || part == "sg") return SystemLanguage::ChineseSimplified;
      if (part == "hant" || part == "tw" || part == "hk" || part == "mo")
        return SystemLanguage::ChineseTraditional;
    }
    return SystemLanguage::Chinese;
  }

  struct Code {
    std::string_view code;
    SystemLanguage language;
  };
  // Several codes may share a language: "iw" and "in" are the former codes of Hebrew and
  // Indonesian, and "nb" and "nn" are the two written forms of Norwegian. The array size must grow
  // with the table, or an added entry does not compile.
  static constexpr std::array<Code, 32> kCodes{{
      {"ar", SystemLanguage::Arabic},     {"cs", SystemLanguage::Czech},
      {"da", SystemLanguage::Danish},     {"nl", SystemLanguage::Dutch},
      {"en", SystemLanguage::English},    {"fi", SystemLanguage::Finnish},
      {"fr", SystemLanguage::French},     {"de", SystemLanguage::German},
      {"el", SystemLanguage::Greek},      {"he", SystemLanguage::Hebrew},
      {"iw", SystemLanguage::Hebrew},     {"hu", SystemLanguage::Hungarian},
      {"id", SystemLanguage::Indonesian}, {"in", SystemLanguage::Indonesian},
      {"it", SystemLanguage::Italian},    {"ja", SystemLanguage::Japanese},
      {"ko", SystemLanguage::Korean},     {"no", SystemLanguage::Norwegian},
      {"nb", SystemLanguage::Norwegian},  {"nn", SystemLanguage::Norwegian},
      {"pl", SystemLanguage::Polish},     {"pt", SystemLanguage::Portuguese},
      {"ro", SystemLanguage::Romanian},   {"ru", SystemLanguage::Russian},
      {"es", SystemLanguage::Spanish},    {"sv", SystemLanguage::Swedish},
      {"th", SystemLanguage::Thai},       {"tr", SystemLanguage::Turkish},
      {"uk", SystemLanguage::Ukrainian},  {"vi", SystemLanguage::Vietnamese},
      {"eng", SystemLanguage::English},   {"rus", SystemLanguage::Russian},
  }};
  for (const Code& entry : kCodes) {
    if (entry.code == code) return entry.language;
  }
  // Some systems spell the language out ("English_United States").
  for (int i = static_cast<int>(SystemLanguage::Arabic); i <= static_cast<int>(SystemLanguage::Vietnamese);
       ++i) {
    // The cast relies on the enumerators from Arabic to Vietnamese being consecutive; a language
    // added outside that range would not be found by name.
    const auto language = static_cast<SystemLanguage>(i);
    if (Lower(SystemLanguageName(language)) == code) return language;
  }
  return SystemLanguage::Unknown;
}

// SystemLanguageFromLocale also matches spelled-out locales against these names, so changing one
// changes which locales are recognised.
std::string_view SystemLanguageName(SystemLanguage language) {
  switch (language) {
    case SystemLanguage::Unknown:
      return "Unknown";
    case SystemLanguage::Arabic:
      return "Arabic";
    case SystemLanguage::Chinese:
      return "Chinese";
    case SystemLanguage::ChineseSimplified:
      return "ChineseSimplified";
    case SystemLanguage::ChineseTraditional:
      return "ChineseTraditional";
    case SystemLanguage::Czech:
      return "Czech";
    case SystemLanguage::Danish:
      return "Danish";
    case SystemLanguage::Dutch:
      return "Dutch";
    case SystemLanguage::English:
      return "English";
    case SystemLanguage::Finnish:
      return "Finnish";
    case SystemLanguage::French:
      return "French";
    case SystemLanguage::German:
      return "German";
    case SystemLanguage::Greek:
      return "Greek";
    case SystemLanguage::Hebrew:
      return "Hebrew";
    case SystemLanguage::Hungarian:
      return "Hungarian";
    case SystemLanguage::Indonesian:
      return "Indonesian";
    case SystemLanguage::Italian:
      return "Italian";
    case SystemLanguage::Japanese:
      return "Japanese";
    case SystemLanguage::Korean:
      return "Korean";
    case SystemLanguage::Norwegian:
      return "Norwegian";
    case SystemLanguage::Polish:
      return "Polish";
    case SystemLanguage::Portuguese:
      return "Portuguese";
    case SystemLanguage::Romanian:
      return "Romanian";
    case SystemLanguage::Russian:
      return "Russian";
    case SystemLanguage::Spanish:
      return "Spanish";
    case SystemLanguage::Swedish:
      return "Swedish";
    case SystemLanguage::Thai:
      return "Thai";
    case SystemLanguage::Turkish:
      return "Turkish";
    case SystemLanguage::Ukrainian:
      return "Ukrainian";
    case SystemLanguage::Vietnamese:
      return "Vietnamese";
  }
  return "Unknown";
}

void Application::Configure(const AppConfig& config) {
  // Resolved before the state is touched, so a rejected configuration throws and leaves the
  // current one in force. The quit handler survives a successful call, as the listeners do.
  AppConfig resolved = Resolve(config);
  AppState& state = State();
  state.config = std::move(resolved);
  state.quitRequested = false;
  state.exitCode = 0;
  state.openedUrls.clear();
  // Comes after the new configuration is stored, so that reopening finds the new settings path.
  StoredSettings::CloseInstance();
}

std::string Application::DataPath() {
  const fs::path& folder = State().config.dataPath;
  std::error_code error;
  // An existing folder is not an error. Running this on each call also brings the folder back if
  // it was deleted meanwhile.
  fs::create_directories(folder, error);
  if (error) {
    throw std::runtime_error("Application: cannot create the writable data folder '" + folder.string() +
                             "': " + error.message());
  }
  return folder.string();
}

std::string Application::PackagedAssetsPath() {
  return State().config.packagedAssetsPath.string();
}
std::string Application::ApplicationDataPath() {
  return State().config.applicationDataPath.string();
}
std::string Application::SettingsPath() {
  return State().config.settingsPath.string();
}

// Only records the request and returns when no handler is installed; the runner then has to poll
// QuitRequested. A repeated call overwrites the exit code and calls the handler again.
void Application::Quit(int exitCode) {
  AppState& state = State();
  state.quitRequested = true;
  state.exitCode = exitCode;
  Log::Info("Application: quit requested with exit code " + std::to_string(exitCode));
  if (state.quitHandler) state.quitHandler(exitCode);
}

void Application::SetQuitHandler(std::function<void(int exitCode)> handler) {
  State().quitHandler = std::move(handler);
}

bool Application::QuitRequested() {
  return State().quitRequested;
}
int Application::ExitCode() {
  return State().exitCode;
}

RuntimePlatform Application::Platform() {
  return State().config.platform.value_or(kBuildPlatform);
}

bool Application::IsMobilePlatform() {
  const RuntimePlatform platform = Platform();
  return platform == RuntimePlatform::Android || platform == RuntimePlatform::IOS;
}

std::string Application::Version() {
  return State().config.version;
}
std::string Application::Identifier() {
  return State().config.identifier;
}
std::string Application::EngineVersion() {
  return "zerun-engine 1.0";
}

// The first non-empty variable decides, even if its locale is not recognised: LC_ALL=C with
// LANG=ru_RU gives Unknown, not Russian.
engine::SystemLanguage Application::SystemLanguage() {
  const AppConfig& config = State().config;
  if (config.systemLanguage) return *config.systemLanguage;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const std::string value = Env(name);
    if (!value.empty()) return SystemLanguageFromLocale(value);
  }
  return SystemLanguage::Unknown;
}

// The address is stored exactly as given; only the log line is escaped.
void Application::OpenURL(std::string_view url) {
  State().openedUrls.emplace_back(url);
  Log::Info("Application: open URL " + EscapeForLog(url));
}

const std::vector<std::string>& Application::CommandLineArgs() {
  return State().config.commandLineArgs;
}

// Refers to the live list: later OpenURL calls add to it and Configure empties it.
const std::vector<std::string>& Application::OpenedURLs() {
  return State().openedUrls;
}

// Ids count up from 1 and are not reused after a removal, so an old id cannot remove someone
// else's listener.
int Application::AddLowMemoryListener(std::function<void()> listener) {
  AppState& state = State();
  const int id = state.nextListenerId++;
  state.lowMemoryListeners.emplace(id, std::move(listener));
  return id;
}

// An id that is unknown or already removed is ignored.
void Application::RemoveLowMemoryListener(int id) {
  State().lowMemoryListeners.erase(id);
}

void Application::NotifyLowMemory() {
  AppState& state = State();
  // A listener may add or remove listeners; walk a copy of the ids.
  std::vector<int> ids;
  for (const auto& [id, listener] : state.lowMemoryListeners) ids.push_back(id);
  for (int id : ids) {
    auto it = state.lowMemoryListeners.find(id);
    // Each id is looked up again because an earlier listener may have removed it. One added during
    // the walk waits for the next notice, and an empty function is skipped because calling it
    // would throw.
    if (it != state.lowMemoryListeners.end() && it->second) it->second();
  }
}

}  // namespace engine
