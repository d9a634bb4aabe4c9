// zerun-host's flags: help texts, the version, and command lines that are wrong.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "config/build_settings.h"
#include "support/process.h"
#include "support/temp_dir.h"

namespace {

using Outcome = test_support::ProcessOutcome;

// The arguments are pasted into a shell command as they are, so the shell splits them at spaces.
// An empty string runs the host with no arguments.
Outcome RunHost(const std::string& args) {
  return test_support::RunProcess(std::string(ZERUN_HOST_BINARY) + " " + args);
}

TEST(HostCommandLine, HelpTellsWhatEveryFlagDoes) {
  struct Case {
    std::string args;
    std::vector<std::string> mentions;
  };
  // Help is asked for at the top, within each command and after another option. Each command's
  // text must mention its own flags, so a new flag belongs in its row here.
  const std::vector<Case> cases = {
      {"--help",
       {"zerun-host run [GAME_DIR]", "zerun-host script", "zerun-host defs", "--assets DIR", "--data DIR",
        "--frames N", "--keep-going", "--version", "--help"}},
      {"-h", {"zerun-host run [GAME_DIR]", "zerun-host script"}},
      {"run --help",
       {"--assets DIR", "default: ./assets", "--data DIR", "--frames N", "--keep-going", "--cdn URL",
        "--no-update", "--auto-retry N", "--log LEVEL", "status 3", "--overlay", "--help"}},
      {"run --frames 3 -h", {"--frames N"}},
      {"script --help", {"FILE|-", "RegisterUpdate", "--help"}},
      {"defs --help", {"zerun-host defs [FILE]", "---@class", "--help"}},
  };
  for (const Case& c : cases) {
    const Outcome run = RunHost(c.args);
    EXPECT_EQ(run.status, 0) << c.args << ": " << run.err;
    // Help that was asked for is a result and not an error: it goes to standard output with status
    // 0 and leaves standard error empty.
    EXPECT_EQ(run.err, "") << c.args;
    for (const std::string& text : c.mentions)
      EXPECT_NE(run.out.find(text), std::string::npos) << c.args << ": " << text;
  }
}

TEST(HostCommandLine, VersionIsTheProjects) {
  const Outcome run = RunHost("--version");
  EXPECT_EQ(run.status, 0);
  // The whole output is compared, so scripts can rely on this one line. The number comes from the
  // build and needs no change here.
  EXPECT_EQ(run.out, std::string("zerun-host ") + ZERUN_HOST_VERSION + "\n");
}

// Status 2 is kept for command lines that cannot be understood, apart from status 1 for a game or
// script that fails.
TEST(HostCommandLine, AWrongCommandLineNamesWhatIsWrongWithStatus2) {
  struct Case {
    std::string args;
    std::string message;
  };
  // Messages repeat the option and the value given, and many end by naming the help of the command
  // in question: run --bogus points to run --help, a bare --bogus to the general one. Values are
  // tried both after a space and after an equals sign; 1e3 is refused because only digits count,
  // and the 23-digit number because it does not fit.
  const std::vector<Case> cases = {
      {"", "no command: give run, script or defs (see zerun-host --help)"},
      {"defs one two", "one definition file only, not also two (see zerun-host defs --help)"},
      {"play", "unknown command play"},
      {"--", "no command"},
      {"--version run", "the command comes first: run"},
      {"--bogus", "unknown option --bogus (see zerun-host --help)"},
      {"run --bogus", "unknown option --bogus (see zerun-host run --help)"},
      {"run -x", "unknown option -x"},
      {"run --frames", "option --frames needs a value N"},
      {"run --frames abc", "option --frames abc: not a whole number of 0 or more"},
      {"run --frames=-3", "option --frames -3: not a whole number of 0 or more"},
      {"run --frames 1e3", "option --frames 1e3: not a whole number"},
      {"run --frames 99999999999999999999999", "option --frames 99999999999999999999999: too large"},
      {"run --keep-going=yes", "option --keep-going takes no value"},
      {"run --assets=", "option --assets: an empty value"},
      {"run one two", "one game folder only, not also two"},
      {"run game --assets out", "GAME_DIR and --assets both name the game"},
      {"run --cdn ftp://127.0.0.1", "option --cdn ftp://127.0.0.1: not an http or https origin"},
      {"run --cdn http://127.0.0.1:8380/path",
       "option --cdn http://127.0.0.1:8380/path: not an http or https origin (scheme://host[:port]) (see"},
      {"run --cdn http://127.0.0.1:8380 --no-update",
       "--cdn names where the update comes from, --no-update skips it: give one of them"},
      {"run --auto-retry -1", "option --auto-retry -1: not a whole number of 0 or more"},
      {"run --log loud", "option --log loud: not info, warning or error"},
      {"script", "no script: give a Lua FILE, or - for standard input (see zerun-host script --help)"},
      {"script --bogus file.lua", "unknown option --bogus (see zerun-host script --help)"},
  };
  for (const Case& c : cases) {
    const Outcome run = RunHost(c.args);
    EXPECT_EQ(run.status, 2) << c.args;
    // The message must follow the program's name directly, while text after it is left open. This
    // lets a row give only the beginning.
    EXPECT_NE(run.err.find("zerun-host: " + c.message), std::string::npos) << c.args << ": " << run.err;
    // Nothing may reach standard output, where a caller would take it for a result.
    EXPECT_EQ(run.out, "") << c.args;
  }
}

// Flags end at the script's file: what follows belongs to the script, --help included.
TEST(HostCommandLine, ArgumentsAfterTheScriptAreTheScripts) {
  test_support::TempDir dir;
  const std::string script = (dir.Path() / "args.lua").string();
  // The stream is a temporary and closes here, so the script is complete before the host reads it.
  std::ofstream(script) << "print(table.concat(arg, ' '))";
  // The first -- ends the host's own flags. The --help, -x and second -- after the file are passed
  // on unread, and the script prints all three.
  const Outcome run = RunHost("script -- " + script + " --help -x --");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "--help -x --\n");
}

}  // namespace
