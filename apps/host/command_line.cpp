/*
 * Turns the command line of zerun-host into one call of RunGame, RunScript or WriteDefinitions.
 * Main picks the command from the first argument and passes on the rest; each command function
 * fills its options struct through an option table, answers --help, checks what the table cannot,
 * and returns the command's status. The tables serve parsing and help alike, so a flag is
 * described in one place. Wrong usage leaves here as a UsageError for the caller of Main to
 * handle.
 */
#include "host/command_line.h"

#include <cstdio>
#include <stdexcept>

#include "config/build_settings.h"
#include "engine/log.h"
#include "host/commands.h"
#include "host/option_table.h"
#include "host/platform_choice.h"
#include "update/code_updater.h"

namespace host {

namespace {

// Each command's flags, in the order --help lists them. A new flag is one entry here, its field in
// RunOptions or ScriptOptions, and its use in the command.
OptionTable RunFlags(RunOptions& options) {
  // The entries write straight into options, through references taken here, so the struct must
  // outlive the table. Run keeps it in a local variable and parses at once.
  OptionTable table("run");
  table
      .Value("--assets", "DIR",
             "the packaged assets, as zerun-publish SOURCE_DIR --assets DIR writes them\n"
             "(default: ./assets; not with GAME_DIR)",
             TextInto(options.assets))
      .Value("--data", "DIR",
             "the writable data folder: downloaded code (looked up before the packaged\n"
             "code), the stored settings (default: data beside the assets folder; with\n"
             "GAME_DIR a temporary folder removed at exit)",
             TextInto(options.data))
      .Value("--frames", "N",
             "stop after N frames of the game, counted from the Lua entry (default:\nuntil the game quits)",
             CountInto(options.frames, 0))
      .Switch("--keep-going",
              "log a Lua error that escapes a frame and play on (default: stop with\nstatus 1)",
              options.keepGoing)
      .Value("--cdn", "URL",
             "bring the code up to date from this origin (http://127.0.0.1:8380, as\n"
             "zerun-devcdn serves) in place of the edition's CDN: the origin of every\n"
             "CDN prefix and of the objects address changes, their paths stay",
             [&options](const std::string& value) {
               try {
                 // Called only for its check: the result is thrown away and the text itself is
                 // stored below. The exception is replaced by one that says which form is
                 // expected.
                 CodeUpdater::CdnAddresses::Edition().WithOrigin(value);
               } catch (const std::invalid_argument&) {
                 throw std::invalid_argument("not an http or https origin (scheme://host[:port])");
               }
               options.cdn = value;
             })
      .Switch("--no-update", "skip the code update: the packaged code runs as it is", options.noUpdate)
      .Value("--auto-retry", "N",
             "press the retry window's button for the player up to N times (default:\n"
             "0; then Enter on a terminal, else the run ends with status 3)",
             CountInto(options.autoRetry, 0))
      .Value("--log", "LEVEL",
             "the lowest level of the engine's log lines on standard error: info\n"
             "(default), warning or error",
             [&options](const std::string& value) {
               // The names are compared exactly, so "INFO" or "warn" is refused. The callback
               // reports a bad value by throwing std::invalid_argument.
               if (value == "info") {
                 options.logLevel = engine::LogLevel::Info;
               } else if (value == "warning") {
                 options.logLevel = engine::LogLevel::Warning;
               } else if (value == "error") {
                 options.logLevel = engine::LogLevel::Error;
               } else {
                 throw std::invalid_argument("not info, warning or error");
               }
             })
      .Value("--platform", "NAME",
             "the platform services: desktop (the default), or android, the Android\n"
             "platform's over the desktop's Java machine",
             PlatformInto(options.platform))
      .Switch("--overlay",
              "the performance overlay: its frame rate, memory and worker thread lines on\n"
              "standard output as it refreshes them, coloured on a terminal",
              options.overlay)
      .Value("--tap", "NAME",
             "tap the UI element of that name or path (the demo's board cells are\n"
             "\"x y\"), as a finger would; one tap every half second, in the order given;\n"
             "repeatable",
             [&options](const std::string& name) {
               if (name.empty()) throw std::invalid_argument("an element's name");
               // Order and repeats are kept: --tap A --tap B --tap A gives A, B, A.
               options.taps.push_back(name);
             })
      .Switch("--play",
              "tap the UI elements typed in the terminal, one name a line (the demo's cells\n"
              "as \"3 4\"); q or the end of the input ends the run",
              options.play);
  return table;
}

// The command has no flags of its own yet. The unused parameter keeps the same shape as RunFlags,
// so a first flag can be added without touching the callers.
OptionTable ScriptFlags(ScriptOptions&) {
  return OptionTable("script");
}

OptionTable DefsFlags(DefsOptions&) {
  return OptionTable("defs");
}

constexpr const char* kRunSynopsis = "zerun-host run [GAME_DIR] [options]";
// Shown by both `run --help` and the main help. It states exit statuses and defaults that are
// decided in the command's own code, so the two must be kept in step.
constexpr const char* kRunAbout =
    "Boots the game headless as a phone does: the boot scene with its boot view, the code update from\n"
    "the CDN (the edition's, or --cdn's), the hand-over to the Lua host on the packaged assets, the\n"
    "game's focus, then frames at 60 a second with the clock until the game calls\n"
    "Host.Application.Quit(code), whose code is the exit status, or N frames have run; then the game is\n"
    "paused and its Lua side torn down. GAME_DIR, a folder of Lua sources (Application/init.lua is the\n"
    "entry module), is first published for this run into a temporary folder, as zerun-publish does, and\n"
    "runs without the update unless --cdn is given.\n"
    "The boot view is drawn on standard error as it changes: the loading text, the tip of the stage,\n"
    "the progress of the downloads and the notice window. Its retry button is pressed with Enter on a\n"
    "terminal (or by --auto-retry); a window that no one can answer, and a shutdown window, end the\n"
    "run with status 3 and the window's text.\n"
    "A Lua error that escapes a frame ends the run with status 1 after its traceback; a game that does\n"
    "not start ends it with status 1 and what was wrong.\n";

constexpr const char* kScriptSynopsis = "zerun-host script [options] FILE|- [ARGS...]";
constexpr const char* kScriptAbout =
    "Runs a Lua file (- reads it from standard input) in a host environment: the scene object\n"
    "\"Lua Manager\", the exported types under the global Host, `arg` holding FILE (arg[0]) and ARGS,\n"
    "the chunk getting ARGS as `...`. A first line that starts with # is skipped. After the chunk\n"
    "returns, frames keep being stepped while anything asynchronous is pending: routines, tasks,\n"
    "delayed calls, HTTP requests, tweens, updates registered with\n"
    "Host.LuaManager.Instance:RegisterUpdate(fn) (each called every frame with the frame time).\n"
    "Host.Application.Quit(code) ends it at once with that status. Exit status 0 when it ends normally;\n"
    "1 after a Lua error, in the chunk or in a callback, whose message and traceback are printed once\n"
    "on standard error; 2 when FILE cannot be read.\n";

constexpr const char* kDefsSynopsis = "zerun-host defs [FILE]";
constexpr const char* kDefsAbout =
    "Writes the definition file of everything the host exports to Lua under the global Host, for the\n"
    "language server of a Lua editor (---@class, ---@field, ---@param, ---@return annotations), to\n"
    "FILE (replaced whole) or to standard output. The build writes it as lua-defs/host_defs.lua in its\n"
    "folder; point the editor's workspace library at it (demo/.luarc.json does).\n";

// The flags that stand in place of a command. The table's name is empty because they belong to no
// command.
OptionTable OwnFlags(bool& version) {
  OptionTable table("");
  table.Switch("--version", "the version of zerun-host", version);
  return table;
}

// Lays out the help of a command as synopsis, blank line, description, blank line and flags. The
// description already ends its last line, so the single "\n" after it makes the blank line.
std::string CommandHelp(const char* synopsis, const char* about, const OptionTable& flags) {
  return std::string(synopsis) + "\n\n" + about + "\n" + flags.Help();
}

std::string RunHelp() {
  // The table needs a struct to point into even when only its help text is wanted. Nothing is
  // parsed here, so the struct is just a placeholder.
  RunOptions unused;
  return CommandHelp(kRunSynopsis, kRunAbout, RunFlags(unused));
}

std::string ScriptHelp() {
  ScriptOptions unused;
  return CommandHelp(kScriptSynopsis, kScriptAbout, ScriptFlags(unused));
}

std::string DefsHelp() {
  DefsOptions unused;
  return CommandHelp(kDefsSynopsis, kDefsAbout, DefsFlags(unused));
}

std::string MainHelp() {
  bool unused = false;
  // Starts from a std::string because two C string pointers cannot be joined with +. The synopses
  // are indented by 7 spaces to line up after "usage: ".
  return std::string("usage: ") + kRunSynopsis + "\n       " + kScriptSynopsis + "\n       " + kDefsSynopsis +
         "\n       zerun-host --help | --version\n\n"
         "The Zerun game host: plays the Lua game headless (run), runs a Lua file in a host\n"
         "environment (script) or writes the definitions of its exports for Lua editors (defs).\n"
         "`zerun-host COMMAND --help` shows one command alone.\n\n" +
         OwnFlags(unused).Help() + "\n" + RunHelp() + "\n" + ScriptHelp() + "\n" + DefsHelp();
}

int Run(std::span<const std::string> args) {
  RunOptions options;
  // Parsing fills options as a side effect; parsed holds only the help flag and the arguments that
  // are no flags.
  const OptionTable::Parsed parsed = RunFlags(options).Parse(args);
  // Help is answered before the checks below, so it is shown even when the other flags contradict
  // each other.
  if (parsed.help) {
    std::fputs(("usage: " + RunHelp()).c_str(), stdout);
    return 0;
  }
  if (parsed.positionals.size() > 1)
    throw UsageError("one game folder only, not also " + parsed.positionals[1], "run");
  // The folder and --assets are two sources for the same game, so only one may be given. An empty
  // assets text counts as not given.
  if (!parsed.positionals.empty()) {
    if (!options.assets.empty())
      throw UsageError("GAME_DIR and --assets both name the game: give one of them", "run");
    options.gameDir = parsed.positionals[0];
  }
  if (!options.cdn.empty() && options.noUpdate)
    throw UsageError("--cdn names where the update comes from, --no-update skips it: give one of them",
                     "run");
  // Done after the usage checks, so a refused command line chooses no platform, and before RunGame
  // starts the game.
  ChoosePlatform(options.platform);
  // Main has cut off the command's name, so it is put back here: `run --frames 10` is stored as
  // "zerun-host", "run", "--frames", "10".
  options.commandLine.assign({"zerun-host", "run"});
  options.commandLine.insert(options.commandLine.end(), args.begin(), args.end());
  return RunGame(options);
}

int Script(std::span<const std::string> args) {
  ScriptOptions options;
  // Flags are read only up to FILE, so that what follows it reaches the script even when it looks
  // like a flag: in `script a.lua --help` the last word belongs to a.lua.
  const OptionTable::Parsed parsed = ScriptFlags(options).Parse(args, /*flagsEndAtPositional=*/true);
  if (parsed.help) {
    std::fputs(("usage: " + ScriptHelp()).c_str(), stdout);
    return 0;
  }
  // Must come before the two lines that split the list: on an empty one, positionals[0] and
  // begin() + 1 would be out of range.
  if (parsed.positionals.empty())
    throw UsageError("no script: give a Lua FILE, or - for standard input", "script");
  options.file = parsed.positionals[0];
  // From "a.lua x y" the file becomes "a.lua" and the arguments "x" and "y".
  options.args.assign(parsed.positionals.begin() + 1, parsed.positionals.end());
  return RunScript(options);
}

int Defs(std::span<const std::string> args) {
  DefsOptions options;
  const OptionTable::Parsed parsed = DefsFlags(options).Parse(args);
  if (parsed.help) {
    std::fputs(("usage: " + DefsHelp()).c_str(), stdout);
    return 0;
  }
  if (parsed.positionals.size() > 1)
    throw UsageError("one definition file only, not also " + parsed.positionals[1], "defs");
  // Without a FILE the field keeps its default, which stands for standard output.
  if (!parsed.positionals.empty()) options.file = parsed.positionals[0];
  return WriteDefinitions(options);
}

}  // namespace

// Expects the arguments without the program's name, so args[0] is the command. Returns the exit
// status of the command, or 0 after printing help or the version.
int Main(std::span<const std::string> args) {
  if (args.empty()) throw UsageError("no command: give run, script or defs");
  const std::string& command = args[0];
  const std::span<const std::string> rest = args.subspan(1);
  if (command == "run") return Run(rest);
  if (command == "script") return Script(rest);
  if (command == "defs") return Defs(rest);
  if (command.starts_with("-")) {
    bool version = false;
    // Parses all of args, not rest, because the first argument is itself a flag here. In
    // `--version run` the word "run" is left as a positional and is refused as a command that
    // comes too late.
    const OptionTable::Parsed parsed = OwnFlags(version).Parse(args);
    if (!parsed.positionals.empty()) throw UsageError("the command comes first: " + parsed.positionals[0]);
    // Help wins when both flags are given.
    if (parsed.help) {
      std::fputs(MainHelp().c_str(), stdout);
    } else if (version) {
      std::printf("zerun-host %s\n", ZERUN_HOST_VERSION);
    } else {
      throw UsageError("no command: give run, script or defs");
    }
    return 0;
  }
  throw UsageError("unknown command " + command + ": give run, script or defs");
}

}  // namespace host
