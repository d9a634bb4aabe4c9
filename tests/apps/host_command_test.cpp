/*
 * Runs the host binary for its script, defs and run commands and judges it from outside, by exit
 * status, standard output and standard error. Most tests write Lua sources or assets into a
 * temporary folder, then hand a command line to a shell. RunInTerminal takes over where the answer
 * depends on a terminal, and BackgroundProcess where a signal has to arrive in the middle of a
 * run. Many scripts check themselves with assert and print a short line at the end, so on the C++
 * side the status and that line settle the result.
 */
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include "config/build_settings.h"
#include "support/background_process.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/text_file.h"

namespace fs = std::filesystem;

namespace {

using test_support::ReadText;
using test_support::WriteText;

using Outcome = test_support::ProcessOutcome;

// `environment`: assignments put before the command ("LC_ALL=C").
Outcome RunHost(const std::string& args, const std::string& environment = {}) {
  // The whole text goes through a shell, so args may hold quotes and redirections, as in "script -
  // one two < file". The env command applies the assignments to this one process.
  return test_support::RunProcess((environment.empty() ? "" : "env " + environment + " ") +
                                  std::string(ZERUN_HOST_BINARY) + " " + args);
}

// The command with a terminal as its standard output and error (both land in `out`).
Outcome RunInTerminal(const std::string& command) {
  // When no terminal can be opened the outcome is returned as it was constructed, with nothing
  // read into it.
  Outcome outcome;
  int terminal = -1;
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  if (child < 0) return outcome;
  if (child == 0) {
    // The shell lets callers put assignments such as TERM=dumb before the command. exec returns
    // only on failure, and 127 is the status shells use for a command that cannot be run.
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  char buffer[4096];
  ssize_t n;
  // Reading ends with EIO once the child's side is closed.
  while ((n = read(terminal, buffer, sizeof buffer)) > 0)
    outcome.out.append(buffer, static_cast<std::size_t>(n));
  // Everything is read before the child is waited for: a child blocked on a full terminal buffer
  // would not end, and the wait would hang.
  close(terminal);
  int raw = 0;
  waitpid(child, &raw, 0);
  // A child ended by a signal has no exit status and is reported as -1, which no check for 0 can
  // mistake for success.
  outcome.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return outcome;
}

// Counts occurrences, and overlapping ones too, since the search goes on one character after each
// hit: aa occurs twice in aaa.
std::size_t Count(const std::string& text, const std::string& part) {
  std::size_t count = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// An entry module that defines every global of the Lua contract, `update` being LuaUpdate's body.
std::string EntryModule(const std::string& update) {
  // frames is raised before update runs, so the code passed in sees 1 in the first frame.
  // LuaDestroy prints the count, which tells a test both that teardown ran and how many frames
  // came before it.
  return "local frames = 0\n"
         "function LuaUpdate(dt)\n  frames = frames + 1\n  " +
         update +
         "\nend\n"
         "function LuaFixedUpdate() end\n"
         "function LuaLateUpdate() end\n"
         "function LuaDestroy() print('torn down after ' .. frames .. ' frames') end\n"
         "function LuaOnApplicationFocus() end\n"
         "function LuaOnApplicationPause() end\n"
         "function CreateLuaComponentByName() return {} end\n"
         "function CreateLuaComponentByType() return {} end\n";
}

// The temporary folder of a run of sources, as the log names it: sdkPath is <folder>/data/ThirdParty/Zerun/.
fs::path TemporaryRunFolder(const std::string& err) {
  // Works only if the log was kept at a level that shows this line. Without it the result is an
  // empty path, which the callers' check of the folder's name then catches.
  const std::size_t at = err.find("sdkPath: ");
  if (at == std::string::npos) return {};
  // 9 is the length of "sdkPath: ", so the path starts right behind the label and runs to the end
  // of the line.
  const std::size_t start = at + 9;
  const fs::path sdk = err.substr(start, err.find('\n', start) - start);
  // Four steps up and not three, because the trailing slash costs one: T/data/ThirdParty/Zerun/
  // becomes T/data/ThirdParty/Zerun, then T/data/ThirdParty, T/data and T.
  return sdk.parent_path().parent_path().parent_path().parent_path();
}

// Where the host looks for the core archive below an assets folder. The name comes from the build
// settings, so the tests follow a change of it.
fs::path CoreArchive(const fs::path& assets) {
  return assets / "a" / (std::string(build_settings::storage::coreArchiveName) + ".bundle");
}

class HostScript : public ::testing::Test {
 protected:
  // Writes the source to a file of its own and returns the path. The counter gives script1.lua,
  // script2.lua and so on, so one test can hold several scripts at once.
  std::string Script(const std::string& source) {
    std::string path = (dir.Path() / ("script" + std::to_string(++count) + ".lua")).string();
    WriteText(path, source);
    return path;
  }
  test_support::TempDir dir;
  int count = 0;
};

TEST_F(HostScript, ExportedTypesAndArgumentsAreThere) {
  Outcome run = RunHost("script " +
                        Script("print(Host.Crypt.CryptMD5Bytes('abc')) print(#arg, arg[1], ...)") + " first");
  EXPECT_EQ(run.status, 0) << run.err;
  // The digest has a slash after its first two characters. #arg is 1 because arg[0] is not
  // counted, and the same argument also arrives through the chunk's varargs.
  EXPECT_EQ(run.out, "f2/ba8f84ab5c1bce84a7b441cb1959cfc7093b7f\n1\tfirst\tfirst\n");
}

TEST_F(HostScript, BuildConfigurationAndLuaHostAreExported) {
  // A failed assert raises an error and ends the script before the last print, so "ok" means that
  // each of them held. The write to ChannelTapTap is wrapped in pcall because it has to fail,
  // while tag must accept one. The manager exists in a plain script but is not initialised, and
  // its memory reads 0.
  Outcome run = RunHost("script " + Script(R"(
    local config = Host.GameCoreConfig
    assert(config.ChannelId == "taptap" and config.ChannelId == config.ChannelTapTap)
    assert(config.ChannelGoogle == config.ChannelGooglePlay)
    assert(config.IsTestEnvironment == true and config.GetEnvironmentName == "tolva-official")
    assert(config.BUNDLE_VERSION_CODE == 13 and config.GetCoreConfigClientVersion == "1.1.2")
    assert(config.tag == "" and config.UrlJson == "")
    config.tag = "line-a"
    assert(config.tag == "line-a")
    assert(not pcall(function() config.ChannelTapTap = "other" end), "a channel id is read-only")
    assert(config._testEnvironment == nil, "private values stay private")
    local manager = Host.LuaManager.Instance
    assert(manager ~= nil and manager.Initialized == false and manager:GetMemory() == 0)
    assert(Host.EngineObjectExtension.IsNull(nil))
    assert(not Host.EngineObjectExtension.IsNull(manager))
    print("ok")
  )"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "ok\n");
}

TEST_F(HostScript, BootTextsAndDeviceFactsAreExported) {
  // Setting LuaLocale overrides the language, and setting it to nil takes the override away again.
  // zh_tw counts as IsCN, although its texts are its own. GetFont is compared with itself to show
  // that repeated calls hand out the same object, and GenerateUUID to show that they do not
  // repeat.
  Outcome run = RunHost("script " + Script(R"(
    local text, device = Host.GameText, Host.Plexa.PlatformInterface.Instance
    assert(text.LuaLocale == nil)
    text.LuaLocale = "ja_jp"
    assert(text.GetLocale() == "ja_jp" and text.GetText("ErrorTitle") == "エラー" and not text.IsCN())
    text.LuaLocale = "zh_tw"
    assert(text.IsCN() and text.GetText("RetryButton") == "重試")
    text.LuaLocale = nil
    assert(text.GetFont() ~= nil and text.GetFont() == text.GetFont() and text.GetFont().name == "DefaultFont.ttf")
    assert(device:Name() == "Pexmoro" and device:IMEI() == "" and device:isJailbroken() == 0)
    assert(#device:GenerateUUID() == 36 and device:GenerateUUID() ~= device:GenerateUUID())
    assert(#device:AndroidID() == 32)
    print(device:Language(), device:Country())
  )"),
                        "LC_ALL=ru_RU.UTF-8");
  EXPECT_EQ(run.status, 0) << run.err;
  // Language and country come from the LC_ALL given to this process: ru_RU.UTF-8 splits into ru
  // and RU.
  EXPECT_EQ(run.out, "ru\tRU\n");
}

TEST_F(HostScript, AnErrorInACallbackOfTheHostPrintsItsTraceback) {
  // The archive is the smallest valid zip: the end record alone, a 4-byte signature and 18 zero
  // bytes, 22 in all. Unpacking it succeeds with no entries, so whenDone is called and its error
  // has to travel back through the host's Unzip into the script.
  Outcome run = RunHost("script " + Script(R"(
    local dir = os.tmpname(); os.remove(dir)
    Host.FileSystem.DirectoryCreate(dir)
    local zip = dir .. "/empty.zip"
    local f = io.open(zip, "wb"); f:write("PK\5\6" .. string.rep("\0", 18)); f:close()
    local function whenDone() error("callback failed") end
    Host.FileSystem.Unzip(zip, dir .. "/out", whenDone)
    print("not reached")
  )"));
  EXPECT_NE(run.status, 0);
  // The error left Unzip as a Lua error, so the print after the call did not run.
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("callback failed"), std::string::npos) << run.err;
  // The traceback must reach across the host's function, from the callback to the script that
  // called Unzip.
  EXPECT_NE(run.err.find("stack traceback:"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("in field 'Unzip'"), std::string::npos) << run.err;  // the host call in between
}

// A script's require finds the modules beside it, and nothing from the working folder.
TEST_F(HostScript, RequireFindsModulesBesideTheScriptOnly) {
  // Creates the parent folder first, since two of the files lie in folders that do not exist yet.
  auto write = [](const std::filesystem::path& path, const std::string& source) {
    std::filesystem::create_directories(path.parent_path());
    WriteText(path, source);
  };
  const std::filesystem::path game = dir.Path() / "game";
  const std::filesystem::path work = dir.Path() / "work";
  write(game / "helper.lua", "return 'beside the script'");
  write(game / "lib" / "init.lua", "return 'a folder beside the script'");
  // Lies in the folder the command is started from, so a search of the working folder would find
  // it.
  write(work / "stray.lua", "return 'from the working folder'");
  // The extra brackets cut each call to its first value. gsub drops all but the first line of the
  // message, because the list of places searched differs from machine to machine.
  write(game / "main.lua", R"(
    print((require("helper")), (require("lib")))
    local ok, message = pcall(require, "stray")
    print(ok, (message:gsub("\n.*", "")))
  )");
  // The shell changes to the working folder and the script is given by its full path, which keeps
  // the two folders apart.
  Outcome run = test_support::RunProcess("cd '" + work.string() + "' && " + ZERUN_HOST_BINARY + " script '" +
                                         (game / "main.lua").string() + "'");
  EXPECT_EQ(run.status, 0) << run.err;
  // The helper is found as a file and lib through its init.lua; the stray module is refused
  // although it lies in the current folder.
  EXPECT_EQ(run.out, "beside the script\ta folder beside the script\nfalse\tmodule 'stray' not found:\n");
}

TEST_F(HostScript, QuitEndsTheScriptAtOnceWithItsCode) {
  // Quit does not return to the script: what was printed before is kept, and the print after it
  // must not appear.
  Outcome run = RunHost("script " + Script("print('before') Host.Application.Quit(3) print('after')"));
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out, "before\n");
}

TEST_F(HostScript, SyntaxErrorAndMissingFileFail) {
  // A script that was read but does not compile gives 1, a file that cannot be opened gives 2, as
  // a wrong command line does.
  EXPECT_EQ(RunHost("script " + Script("this is not lua")).status, 1);
  EXPECT_EQ(RunHost("script " + (dir.Path() / "absent.lua").string()).status, 2);
}

TEST(HostDefs, WritesTheDefinitionFileToAFileOrStandardOutput) {
  test_support::TempDir dir;
  const fs::path file = dir.Path() / "host_defs.lua";
  const Outcome written = RunHost("defs " + file.string());
  ASSERT_EQ(written.status, 0) << written.err;
  // With a file named, nothing goes to standard output; the same text goes to one place or the
  // other.
  EXPECT_EQ(written.out, "");
  const Outcome printed = RunHost("defs");
  ASSERT_EQ(printed.status, 0) << printed.err;
  EXPECT_TRUE(printed.out.starts_with("---@meta\n"));
  EXPECT_NE(printed.out.find("function Host.Crypt.CryptSHA256String(text) end"), std::string::npos);
  EXPECT_EQ(ReadText(file), printed.out);
  // Written again over the old one.
  ASSERT_EQ(RunHost("defs " + file.string()).status, 0);
  // Equality also shows that the second run replaced the file and did not append to it.
  EXPECT_EQ(ReadText(file), printed.out);

  // Two targets that cannot be written: a file in a folder that does not exist, and a folder
  // itself. The message must name the target.
  for (const fs::path& bad : {dir.Path() / "missing" / "host_defs.lua", dir.Path()}) {
    const Outcome failed = RunHost("defs " + bad.string());
    EXPECT_EQ(failed.status, 1) << bad;
    EXPECT_NE(failed.err.find(bad.string()), std::string::npos) << failed.err;
  }
}

TEST(HostRun, DemoGameRunsItsFramesAndQuits) {
  test_support::TempDir data;
  // --no-update keeps the run from needing a CDN. No frame limit is given, so the run has to end
  // through the game's own quit.
  Outcome run = RunHost("run --no-update --assets " + std::string(ZERUN_DEMO_ASSETS) + " --data " +
                        data.Path().string());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("[demo] a 7x7 board of 4 elements"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("[demo] final score"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("patterns "), std::string::npos) << run.out;
  // The screen of the scene file: the history list, the goals' live list, the board's helpers.
  EXPECT_NE(run.out.find("[demo] history: 12 moves through 3 item objects"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("[demo] goals: score "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("board state: over"), std::string::npos) << run.out;
  // The presentation toolkit at work: the row wave, the button feedback of the pressed cell, the score's
  // count.
  EXPECT_NE(run.out.find("[demo] the rows flew in over "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("swells to 1.20 under the finger"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("[demo] the score counts up: "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("[demo] LuaDestroy"), std::string::npos) << run.out;
}

TEST(HostRun, TheDemoScreenTakesTapsNamedOnTheCommandLineAndTypedInTheTerminal) {
  test_support::TempDir data;
  const std::string demo =
      "run --no-update --assets " + std::string(ZERUN_DEMO_ASSETS) + " --data " + data.Path().string();
  // Taps through the event system to the cells' click handlers; the automatic player keeps still.
  Outcome tapped = RunHost(demo + " --tap '3 4' --tap nothing --frames 100");
  EXPECT_EQ(tapped.status, 0) << tapped.err;
  EXPECT_NE(tapped.out.find("[demo] move 1: clears 3 cells at (3, 4)"), std::string::npos) << tapped.out;
  EXPECT_EQ(tapped.out.find("[demo] move 2"), std::string::npos) << tapped.out;
  EXPECT_NE(tapped.err.find("zerun-host: nothing to tap is named 'nothing'"), std::string::npos)
      << tapped.err;

  // Typed moves, a line each; q ends the run, and so would the end of the input.
  Outcome typed = test_support::RunProcess("printf '3 4\\n6 6\\n0 0\\nq\\n3 3\\n' | " +
                                           std::string(ZERUN_HOST_BINARY) + " " + demo + " --play");
  EXPECT_EQ(typed.status, 0) << typed.err;
  EXPECT_NE(typed.out.find("[demo] type a cell as 'x y'"), std::string::npos) << typed.out;
  EXPECT_NE(typed.out.find("[demo] move 1: clears 3 cells at (3, 4)"), std::string::npos) << typed.out;
  EXPECT_NE(typed.out.find("[demo] move 2: clears 2 cells at (0, 0)"), std::string::npos) << typed.out;
  EXPECT_EQ(typed.out.find("[demo] move 3"), std::string::npos) << "nothing after q: " << typed.out;
  EXPECT_NE(typed.out.find("[demo] LuaDestroy"), std::string::npos) << typed.out;
  Outcome ended =
      test_support::RunProcess(std::string(ZERUN_HOST_BINARY) + " " + demo + " --play < /dev/null");
  // An empty input ends the run with status 0, just as q does; the player closing the input is no
  // failure.
  EXPECT_EQ(ended.status, 0) << ended.err;
  // The last line counts without its end of line.
  Outcome unended =
      test_support::RunProcess("printf '3 4' | " + std::string(ZERUN_HOST_BINARY) + " " + demo + " --play");
  EXPECT_EQ(unended.status, 0) << unended.err;
  EXPECT_NE(unended.out.find("[demo] move 1: clears 3 cells at (3, 4)"), std::string::npos) << unended.out;
}

TEST(HostRun, FrameLimitEndsTheRun) {
  test_support::TempDir data;
  // Uses the equals form for two options and the space form for the third, as both must work
  // together.
  Outcome run = RunHost("run --no-update --frames=3 --assets=" + std::string(ZERUN_DEMO_ASSETS) + " --data " +
                        data.Path().string());
  EXPECT_EQ(run.status, 0) << run.err;
  // Three frames are too few for the demo to finish, so a final score would mean that the limit
  // was ignored.
  EXPECT_EQ(run.out.find("final score"), std::string::npos);
}

TEST_F(HostScript, AFolderIsRefusedAsAScript) {
  Outcome run = RunHost("script " + dir.Path().string());
  EXPECT_EQ(run.status, 2);
  // The whole of standard error is compared, so a folder gets this one line and no Lua error
  // behind it.
  EXPECT_EQ(run.err, "zerun-host: cannot run " + dir.Path().string() + ": it is a folder\n");
}

TEST_F(HostScript, RegisteredUpdatesRunEveryFrameAndKeepTheScriptAlive) {
  // The chunk itself ends after "registered", and the registered function keeps the process alive.
  // In its third call it unregisters itself; with nothing left to wait for, the script ends with
  // status 0.
  Outcome run = RunHost("script " + Script(R"(
    local manager = Host.LuaManager.Instance
    local frames, time = 0, 0
    local function count(dt)
      frames, time = frames + 1, time + dt
      if frames == 3 then
        manager:UnregisterUpdate(count)
        print("three frames", time > 0)
      end
    end
    manager:RegisterUpdate(count)
    print("registered", manager.Initialized)
  )"));
  EXPECT_EQ(run.status, 0) << run.err;
  // Initialized is false even after the registration: updates run in a plain script without the
  // manager being initialised.
  EXPECT_EQ(run.out, "registered\tfalse\nthree frames\ttrue\n");
}

TEST_F(HostScript, AShebangLineIsSkippedAndLinesStillMatch) {
  Outcome run =
      RunHost("script " + Script("#!/usr/bin/env zerun-host script\nprint(debug.getinfo(1).currentline)\n"));
  EXPECT_EQ(run.status, 0) << run.err;
  // The first line is skipped but still counted, so the print on the second line reports 2 and
  // error messages keep matching the file.
  EXPECT_EQ(run.out, "2\n");
}

TEST_F(HostScript, DashReadsTheScriptFromStandardInput) {
  // The script is written to a file only so that the shell can feed it in. arg[0] is then the dash
  // itself, and messages name the chunk stdin.
  const std::string script = Script("print(arg[0], ...) error('from stdin')");
  Outcome run = RunHost("script - one two < " + script);
  EXPECT_EQ(run.status, 1);
  // What was printed before the error must still arrive, although the script fails.
  EXPECT_EQ(run.out, "-\tone\ttwo\n");
  EXPECT_NE(run.err.find("stdin:1: from stdin"), std::string::npos) << run.err;
}

// Each failure ends the script after the frame it happened in, and its message appears once.
TEST_F(HostScript, AFailedCallbackOrDelayedCallEndsTheScriptPrintedOnce) {
  struct Case {
    std::string name;
    std::string source;
    std::string message;
  };
  // Three ways into Lua from the frame loop: an update, the answer to a request that cannot
  // connect, and a delayed call. Each chunk finishes first and the failure comes later.
  const std::vector<Case> cases = {
      {"registered update", "Host.LuaManager.Instance:RegisterUpdate(function() error('update failed') end)",
       "update failed"},
      {"HTTP callback",
       "Host.Zerun.Net.HttpClient.Instance:GetAsync('http://127.0.0.1:1/', function() error('answer failed') "
       "end)",
       "answer failed"},
      // Restart's new Initialize is a delayed call; a script has no entry module for it.
      {"delayed call", "Host.LuaManager.Instance:Restart()", "module 'Application.init' not found"},
  };
  for (const Case& c : cases) {
    // Initialize makes the data folders: in the test's folder, not the user's.
    Outcome run = test_support::RunProcess("XDG_DATA_HOME=" + dir.Path().string() + " " + ZERUN_HOST_BINARY +
                                           " script " + Script(c.source + " print('chunk done')"));
    EXPECT_EQ(run.status, 1) << c.name << ": " << run.err;
    // The chunk's last print is there in each case, which shows that the error came from the later
    // call and not from the chunk.
    EXPECT_EQ(run.out, "chunk done\n") << c.name;
    // Counted and not just searched for, since a loop that went on would report the same error
    // again.
    EXPECT_EQ(Count(run.err, c.message), 1u) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find("stack traceback:"), std::string::npos) << c.name << ": " << run.err;
  }
}

TEST_F(HostScript, IsOutputTerminalTellsAPipeFromATerminal) {
  const std::string script = Script("print('terminal: ' .. tostring(Host.Application.IsOutputTerminal()))");
  // RunProcess collects the output through a pipe, which gives the false half of the pair.
  EXPECT_EQ(RunHost("script " + script).out, "terminal: false\n");
  Outcome terminal = RunInTerminal(std::string(ZERUN_HOST_BINARY) + " script " + script);
  EXPECT_EQ(terminal.status, 0);
  // Only a part is searched for, because a terminal turns each line end into a carriage return and
  // a line feed.
  EXPECT_NE(terminal.out.find("terminal: true"), std::string::npos) << terminal.out;
}

TEST(HostRun, TheDemoIsColouredOnlyOnATerminalThatHasColours) {
  const std::string demo =
      std::string(ZERUN_HOST_BINARY) + " run --no-update --frames 1 --assets " + ZERUN_DEMO_ASSETS;
  // The start of an escape sequence, which comes before every colour code, so finding none means
  // no colours at all.
  const std::string colour = "\x1b[";
  test_support::TempDir data;
  const std::string withData = demo + " --data " + data.Path().string();
  // TERM names a terminal with colours here as well, so the pipe is the only reason for their
  // absence. The last two runs do the reverse: a real terminal, with colours turned off by
  // NO_COLOR or by a TERM that has none.
  Outcome piped = test_support::RunProcess("TERM=xterm " + withData);
  EXPECT_NE(piped.out.find("[demo] a 7x7 board"), std::string::npos) << piped.out;
  EXPECT_EQ(piped.out.find(colour), std::string::npos) << "colours into a pipe";
  EXPECT_NE(RunInTerminal("TERM=xterm " + withData).out.find(colour), std::string::npos);
  EXPECT_EQ(RunInTerminal("TERM=xterm NO_COLOR=1 " + withData).out.find(colour), std::string::npos);
  EXPECT_EQ(RunInTerminal("TERM=dumb " + withData).out.find(colour), std::string::npos);
}

TEST(HostRun, TheOverlayWritesItsLinesAsItRefreshesThemColouredOnATerminal) {
  test_support::TempDir data;
  const std::string run = std::string(ZERUN_HOST_BINARY) + " run --no-update --overlay --assets " +
                          ZERUN_DEMO_ASSETS + " --data " + data.Path().string();
  Outcome piped = test_support::RunProcess("TERM=xterm " + run);
  EXPECT_EQ(piped.status, 0) << piped.err;
  // The first frame shows no measurement yet; a second later the memory line joins.
  EXPECT_TRUE(
      std::regex_search(piped.out, std::regex("overlay: fps 0 \\| threads [0-9]+ / [0-9]+ / [0-9]+\n")))
      << piped.out;
  // The numbers vary from run to run, so only their form is checked: digits around the fixed
  // labels, one decimal for the second memory value and two for the third.
  EXPECT_TRUE(std::regex_search(piped.out, std::regex("overlay: fps [0-9]+ \\| mem [0-9]+ /[0-9]+\\.[0-9] "
                                                      "/[0-9]+\\.[0-9]{2}mb \\| threads [0-9 /]+\n")))
      << piped.out;
  EXPECT_EQ(piped.out.find("\x1b["), std::string::npos) << "colours into a pipe";
  // The same demo without --overlay, to show that the lines come from the option.
  EXPECT_EQ(RunHost("run --no-update --frames 3 --assets " + std::string(ZERUN_DEMO_ASSETS) + " --data " +
                    data.Path().string())
                .out.find("overlay:"),
            std::string::npos);

  const Outcome terminal = RunInTerminal("TERM=xterm " + run);
  // Colour 31 is red, used here for a frame rate of 0, and 37 is white; the 0 code after the value
  // resets the colour, so the separator is written plain.
  EXPECT_NE(terminal.out.find("overlay: fps \x1b[31m0\x1b[0m | threads \x1b[37m"), std::string::npos)
      << terminal.out;
}

// For runs that depend on the current folder. Each test gets an empty one, so relative paths land
// inside it and anything a run leaves behind can be seen.
class HostRunFolders : public ::testing::Test {
 protected:
  // zerun-host run in the test's folder.
  Outcome RunHere(const std::string& args) {
    // The shell changes folder before the host starts, so a relative path to the binary would no
    // longer lead to it.
    return test_support::RunProcess("cd " + dir.Path().string() + " && " + ZERUN_HOST_BINARY + " run " +
                                    args);
  }
  test_support::TempDir dir;
};

TEST_F(HostRunFolders, ABrokenCoreArchiveEndsTheStartNamingItsFile) {
  const std::string published = ReadText(CoreArchive(ZERUN_DEMO_ASSETS));
  std::string damaged = published;
  // Flips bits from byte 100 up to the middle. The xor with a value other than 0 changes each byte
  // it touches, while the beginning, the second half and the length stay as published.
  for (std::size_t i = 100; i < damaged.size() / 2; ++i) damaged[i] = static_cast<char>(damaged[i] ^ 0x55);
  struct Case {
    std::string name;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"a few bytes", "abc"},
      {"truncated", published.substr(0, published.size() / 2)},
      {"damaged entries", damaged},
  };
  for (const Case& c : cases) {
    const fs::path core = CoreArchive(dir.Path() / "assets");
    // Replaces the archive of the case before, so each run meets exactly one kind of damage.
    WriteText(core, c.bytes);
    // No --assets here: the host takes the assets folder below the current one by default.
    Outcome run = RunHere("--no-update");
    EXPECT_EQ(run.status, 1) << c.name << ": " << run.err;
    EXPECT_NE(run.err.find("zerun-host: the game did not start: "), std::string::npos)
        << c.name << ": " << run.err;
    EXPECT_NE(run.err.find("core archive " + core.string() + ": "), std::string::npos)
        << c.name << ": " << run.err;
    // The archive has to be checked before the data folder is made, or a failed start would leave
    // an empty one behind.
    EXPECT_FALSE(fs::exists(dir.Path() / "data")) << c.name << ": a failed start leaves no data folder";
  }
}

TEST_F(HostRunFolders, MissingPackagedAssetsSayWhichCommandMakesThem) {
  const fs::path assets = dir.Path() / "assets";
  // The folder is still empty, so the default assets folder is missing as a whole. The message
  // gives the full path and the command that would fill it.
  Outcome run = RunHere("");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("no packaged assets folder " + assets.string() +
                         ": zerun-publish SOURCE_DIR --assets " + assets.string() + " makes one"),
            std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("zerun-host run SOURCE_DIR"), std::string::npos) << run.err;

  // Now the folder exists without its archive, which is a separate mistake with its own message.
  // The relative path with its trailing slash must come out as the same full path.
  fs::create_directories(assets / "a");
  run = RunHere("--assets assets/");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("holds no core archive " + CoreArchive(assets).string()), std::string::npos)
      << run.err;
  // The one entry is the assets folder created above, so neither failed start wrote anything here.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 1)
      << "nothing but the assets folder";
}

TEST_F(HostRunFolders, AFolderOfSourcesIsPublishedForTheRunAndRemovedAfterwards) {
  // The positional argument names Lua sources instead of packaged assets. The host publishes them
  // into a temporary folder, whose place the test learns from the log.
  Outcome run = RunHere(ZERUN_DEMO_SOURCES);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("[demo] final score"), std::string::npos) << run.out;
  const fs::path published = TemporaryRunFolder(run.err);
  EXPECT_TRUE(published.filename().string().starts_with("zerun-host-run-")) << run.err;
  // Checked after the process has ended: the folder goes away with the run that made it.
  EXPECT_FALSE(fs::exists(published)) << published;
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.Path()), fs::directory_iterator()), 0);
}

TEST_F(HostRunFolders, SourcesThatCannotStartSayWhy) {
  WriteText(dir.Path() / "syntax/Application/init.lua", "function LuaUpdate(\n");
  WriteText(dir.Path() / "failing/Application/init.lua", "error('entry fails')");
  fs::create_directories(dir.Path() / "empty");
  struct Case {
    std::string args;
    std::string message;
  };
  // Messages name the user's own files and not the published copies. Some rows give --data
  // explicitly, because a run of sources otherwise keeps its data in the temporary folder and the
  // check for a left data folder would prove little.
  const std::vector<Case> cases = {
      {"syntax", (dir.Path() / "syntax/Application/init.lua").string() + ":2:"},
      {"failing --data data", "entry fails"},
      {"absent", "not a folder of Lua sources: " + (dir.Path() / "absent").string()},
      {"empty", "no Lua modules (*.lua files) below " + (dir.Path() / "empty").string()},
      {"--data data " + std::string(ZERUN_DEMO_ASSETS), "holds packaged assets: zerun-host run --assets"},
  };
  for (const Case& c : cases) {
    Outcome run = RunHere(c.args);
    EXPECT_EQ(run.status, 1) << c.args;
    EXPECT_NE(run.err.find("zerun-host: the game did not start: "), std::string::npos)
        << c.args << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << ": " << run.err;
    EXPECT_FALSE(fs::exists(dir.Path() / "data")) << c.args << ": a failed start leaves no data folder";
  }
}

TEST_F(HostRunFolders, ALuaErrorInAFrameEndsTheRunUnlessKeepGoing) {
  WriteText(dir.Path() / "game/Application/init.lua", EntryModule("if frames == 3 then error('boom') end"));
  Outcome run = RunHere("game");
  EXPECT_EQ(run.status, 1);
  // Once only: the run ends after the frame that failed, before the update could be called again.
  EXPECT_EQ(Count(run.err, "boom"), 1u) << run.err;
  EXPECT_NE(run.err.find("stack traceback:"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("--keep-going"), std::string::npos) << run.err;
  // Teardown runs after a failure too, and the failing frame is counted because frames was raised
  // before the error.
  EXPECT_EQ(run.out, "torn down after 3 frames\n");

  run = RunHere("game --keep-going --frames 5");
  EXPECT_EQ(run.status, 0) << run.err;
  // The error in frame 3 no longer ends the run; the frame limit does, at 5.
  EXPECT_EQ(run.out, "torn down after 5 frames\n");
}

TEST_F(HostRunFolders, AnInterruptEndsTheRunAsAQuitDoes) {
  WriteText(dir.Path() / "game/Application/init.lua",
            EntryModule("if frames == 1 then print('playing') io.stdout:flush() end"));
  test_support::BackgroundProcess host({ZERUN_HOST_BINARY, "run", (dir.Path() / "game").string()});
  // Waiting for this line makes sure that the game is in its frames before the signal is sent, and
  // not still starting.
  ASSERT_EQ(host.ReadLine(), "playing") << host.Err();
  // The shell's convention for a process ended by a signal, here 128 + 2 = 130, although the host
  // shuts down in an orderly way.
  EXPECT_EQ(host.Stop(SIGINT), 128 + SIGINT);
  const std::optional<std::string> farewell = host.ReadLine();
  ASSERT_TRUE(farewell.has_value()) << host.Err();
  // The number of frames played before the signal is not fixed, so only the start of the line is
  // compared.
  EXPECT_TRUE(farewell->starts_with("torn down after ")) << *farewell;
  const fs::path published = TemporaryRunFolder(host.Err());
  EXPECT_TRUE(published.filename().string().starts_with("zerun-host-run-")) << host.Err();
  EXPECT_FALSE(fs::exists(published)) << "the published game stays behind: " << published;
}

TEST(HostRun, TheAndroidPlatformRunsTheDemoOverTheJavaMachine) {
#if !ZERUN_HOST_HAS_JDK
  // GTEST_SKIP returns from the test, so without a JDK the rest is compiled but does not run.
  GTEST_SKIP() << "no JDK";
#endif
  test_support::TempDir data;
  // Every answer comes within a few frames of its request.
  Outcome run = RunHost("run --no-update --platform android --frames 30 --assets " +
                        std::string(ZERUN_DEMO_ASSETS) + " --data " + data.Path().string());
  EXPECT_EQ(run.status, 0) << run.err;
  // One line for each answer the game gets from the platform. All of them have to arrive within
  // the 30 frames given.
  for (const char* line :
       {"[platform] advertising identifier 00000000-0000-0000-0000-00000000d35c",
        "[platform] signed in to the store as Desktop Player (union id desktop-union-id)",
        "[platform] phone pre-verification: true", "[platform] phone verification: true",
        "[platform] payment method chosen: 1", "[platform] WeChat Pay payment ended: code 0",
        "[platform] QQ group joined: true"}) {
    EXPECT_NE(run.out.find(line), std::string::npos) << line << "\n" << run.out;
  }
  // The operator's tokens and the store's access token reach Lua, and no further.
  for (const char* secret : {"desktop-op-token", "desktop-token", "desktop-access-token"}) {
    // Both streams are searched, since a value could slip out through the game's prints as well as
    // through the host's log.
    EXPECT_EQ(run.out.find(secret), std::string::npos) << secret;
    EXPECT_EQ(run.err.find(secret), std::string::npos) << secret;
  }
  // The desktop platform, the default, makes no tour.
  Outcome plain = RunHost("run --no-update --platform desktop --frames 3 --assets " +
                          std::string(ZERUN_DEMO_ASSETS) + " --data " + data.Path().string());
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out.find("[platform]"), std::string::npos);
  // An unknown platform is a mistake in the command line, hence status 2.
  EXPECT_EQ(RunHost("run --platform ios").status, 2);
}

}  // namespace
