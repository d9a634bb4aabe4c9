// zerun-host run: boots the packaged game like a phone, code update first, and plays it with the clock.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "boot/init_view.h"
#include "engine/exception_text.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/uncaught_error.h"
#include "engine/world.h"
#include "host/boot_scene.h"
#include "host/commands.h"
#include "host/host_exports.h"
#include "host/input_feed.h"
#include "host/real_clock.h"
#include "host/temporary_folder.h"
#include "host/terminal_boot_view.h"
#include "host/terminal_overlay.h"
#include "host/typed_lines.h"
#include "lua/error.h"
#include "luahost/core_archive_loader.h"
#include "luahost/lua_manager.h"
#include "publish/publisher.h"

namespace host {

namespace {

namespace fs = std::filesystem;

constexpr float kFrameSeconds = 1.0f / 60.0f;

// A start that failed: its message is printed after "the game did not start: ".
struct StartFailure : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Absolute, without a trailing separator, so that "assets/" has "." as its parent, not "assets".
fs::path Normal(const fs::path& path) {
  fs::path normal = fs::absolute(path).lexically_normal();
  if (!normal.has_filename() && normal.has_parent_path() && normal != normal.root_path())
    normal = normal.parent_path();
  return normal;
}

fs::path CoreArchiveOf(const fs::path& assets) {
  return assets / Zerun::Zerun::CoreArchivePath().substr(1);
}

// What zerun-publish would write into `assets`, and the way around it.
std::string Remedy(const fs::path& assets, const char* verb) {
  return "zerun-publish SOURCE_DIR --assets " + assets.string() + " " + verb +
         ", or zerun-host run SOURCE_DIR plays the sources themselves";
}

// What a phone would only log ("Code not loaded") is a mistake on a developer's machine: said before
// anything is created, with the command that makes what is missing.
void CheckPackagedAssets(const fs::path& assets) {
  if (!fs::exists(assets))
    throw StartFailure("no packaged assets folder " + assets.string() + ": " + Remedy(assets, "makes one"));
  if (!fs::is_directory(assets)) {
    throw StartFailure("the packaged assets " + assets.string() +
                       " are not a folder: " + Remedy(assets, "makes one"));
  }
  const fs::path core = CoreArchiveOf(assets);
  if (!fs::is_regular_file(core)) {
    throw StartFailure("the packaged assets folder " + assets.string() + " holds no core archive " +
                       core.string() + ": " + Remedy(assets, "writes it"));
  }
}

// The game's sources, published as zerun-publish SOURCE_DIR --assets does, into `assets`, with its
// scene files.
void PublishSources(const fs::path& gameDir, const fs::path& assets) {
  try {
    const publish::ModuleSet modules = publish::CollectModules(gameDir);
    publish::CheckSyntax(modules);
    for (const std::string& warning : publish::Warnings(modules))
      std::fprintf(stderr, "zerun-host: warning: %s\n", warning.c_str());
    publish::WritePackagedAssets(modules, assets);
    publish::WriteSceneFiles(publish::CollectSceneFiles(gameDir), assets);
  } catch (const std::exception& error) {
    std::string message = error.what();
    if (fs::is_regular_file(CoreArchiveOf(gameDir))) {
      message += " (" + gameDir.string() + " holds packaged assets: zerun-host run --assets " +
                 gameDir.string() + " plays them)";
    }
    throw StartFailure(message);
  }
}

engine::AppConfig Paths(const fs::path& assets, const fs::path& data, const RunOptions& options) {
  engine::AppConfig config;
  config.commandLineArgs = options.commandLine;
  config.packagedAssetsPath = assets;
  config.dataPath = data / "files";
  config.settingsPath = data / "settings" / "settings.db";
  config.applicationDataPath = data;
  return config;
}

// SIGINT and SIGTERM end the run as a quit does, so the Lua side is torn down and temporary folders go;
// a second signal ends the process at once.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void OnStopSignal(int signal) {
  stopSignal = signal;
}

class StopSignals {
 public:
  StopSignals() {
    struct sigaction action {};
    action.sa_handler = &OnStopSignal;
    action.sa_flags = SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, &previousInt_);
    sigaction(SIGTERM, &action, &previousTerm_);
  }
  ~StopSignals() {
    sigaction(SIGINT, &previousInt_, nullptr);
    sigaction(SIGTERM, &previousTerm_, nullptr);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  struct sigaction previousInt_ {};
  struct sigaction previousTerm_ {};
};

// A data folder that a failed start made is no use to anyone: it goes again.
class FreshFolder {
 public:
  explicit FreshFolder(fs::path path) : path_(std::move(path)), existed_(fs::exists(path_)) {}
  void RemoveIfMade() const {
    std::error_code ignored;
    if (!existed_) fs::remove_all(path_, ignored);
  }

 private:
  fs::path path_;
  bool existed_;
};

// Where the code comes from: the edition's CDN, or --cdn's origin in its place; none without the update.
// Sources given as a folder are the code to run, so they are not updated unless a CDN is named.
std::optional<CodeUpdater::CdnAddresses> UpdateFrom(const RunOptions& options) {
  if (options.noUpdate || (!options.gameDir.empty() && options.cdn.empty())) return std::nullopt;
  const CodeUpdater::CdnAddresses edition = CodeUpdater::CdnAddresses::Edition();
  return options.cdn.empty() ? edition : edition.WithOrigin(options.cdn);
}

// What the notice window says, on one line.
std::string WindowText(const InitView& view) {
  return view.Refs().errorTitleText->GetText() + ": " + view.Refs().errorInfoText->GetText();
}

int Play(const RunOptions& options, const fs::path& assets, const fs::path& data) {
  const FreshFolder dataFolder(data);
  engine::Application::Configure(Paths(assets, data, options));
  engine::Log::SetConsoleLevel(options.logLevel);
  RegisterAllLuaExports();
  RegisterAllSceneTypes();
  engine::World world;

  // The engine's log prints an error that escapes a frame, with its traceback and where it happened.
  bool failed = false;
  std::exception_ptr lastError;
  engine::UncaughtErrorListener listener([&](const std::exception_ptr& error) {
    failed = true;
    lastError = error;
  });
  const StopSignals signals;
  BootRoad scene = BuildBootRoad(world, UpdateFrom(options));
  world.SetFocus(true);
  std::optional<TerminalOverlay> overlay;
  if (options.overlay) overlay.emplace(world, stdout, TerminalOverlay::ColoursFor(stdout));
  TerminalBootView terminal(scene.view, stderr, isatty(STDERR_FILENO) == 1);
  // One reader of standard input: the Enter that retries during the start, then the typed taps.
  TypedLines typed;
  EnterKey enter(typed);
  long retriesLeft = options.autoRetry;
  bool prompted = false;

  RealClock clock;
  InputFeed input(options.taps, options.play ? &typed : nullptr);
  long gameFrames = 0;
  while (options.frames < 0 || gameFrames < options.frames) {
    if (engine::Application::QuitRequested() || stopSignal != 0 || (failed && !options.keepGoing)) break;
    clock.WaitFor(kFrameSeconds);
    // The game's input between its frames, as a phone's comes before the frame that handles it.
    if (gameFrames > 0) {
      input.Frame(world);
      if (input.Ended()) break;
    }
    world.Step(clock.NextFrame());
    if (scene.luaManager.Initialized) {
      ++gameFrames;
      continue;
    }
    if (scene.view.LuaStarted()) {
      // The entry module failed: its error and traceback are in the log already.
      dataFolder.RemoveIfMade();
      std::fprintf(stderr, "zerun-host: the game did not start: %s\n",
                   lastError ? engine::DescribeException(lastError).c_str() : "its entry module failed");
      return 1;
    }
    terminal.Draw();
    switch (scene.view.NoticeShown()) {
      case InitView::Notice::None:
        prompted = false;
        break;
      case InitView::Notice::Retry:
        if (retriesLeft > 0) {
          --retriesLeft;
          terminal.Say("  (pressed for the player: --auto-retry)");
          scene.view.Refs().retryConfirmButton->Press();
        } else if (enter.Available()) {
          if (!prompted) terminal.Say("  press Enter to retry");
          prompted = true;
          if (enter.Pressed()) scene.view.Refs().retryConfirmButton->Press();
        } else {
          std::fprintf(stderr,
                       "zerun-host: the start stopped at the retry window, with no one to press it: %s\n",
                       WindowText(scene.view).c_str());
          return 3;
        }
        break;
      case InitView::Notice::Shutdown:
        std::fprintf(stderr, "zerun-host: the start ended at the window: %s\n",
                     WindowText(scene.view).c_str());
        return 3;
    }
  }

  // Leaving as a phone app does: to the background, then gone.
  const bool started = scene.luaManager.Initialized;
  world.SetPaused(true);
  world.SetFocus(false);
  world.DestroyImmediate(scene.luaManager.GetSceneObject());
  std::fflush(stdout);
  if (stopSignal != 0) return 128 + stopSignal;
  if (failed && !options.keepGoing) {
    std::fprintf(stderr,
                 started ? "zerun-host: the game stopped after an error that escaped a frame (--keep-going "
                           "plays on)\n"
                         : "zerun-host: the start stopped after an error that escaped a frame\n");
    return 1;
  }
  return engine::Application::ExitCode();
}

}  // namespace

int RunGame(const RunOptions& options) {
  try {
    std::optional<TemporaryFolder> published;
    fs::path assets;
    if (!options.gameDir.empty()) {
      published.emplace("zerun-host-run");
      assets = published->Path() / "assets";
      PublishSources(Normal(options.gameDir), assets);
    } else {
      assets = Normal(options.assets.empty() ? "assets" : options.assets);
      CheckPackagedAssets(assets);
    }
    // Sources run with data of their own, so that code downloaded by an earlier run cannot stand in for
    // them.
    const fs::path data = !options.data.empty() ? Normal(options.data)
                          : published           ? published->Path() / "data"
                                                : assets.parent_path() / "data";
    return Play(options, assets, data);
  } catch (const StartFailure& failure) {
    std::fprintf(stderr, "zerun-host: the game did not start: %s\n", failure.what());
    return 1;
  } catch (const std::exception& error) {
    std::fflush(stdout);
    std::fprintf(stderr, "zerun-host: run: %s\n", error.what());
    return 1;
  }
}

}  // namespace host
