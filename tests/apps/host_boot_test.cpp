// zerun-host run on the boot road against zerun-devcdn on loopback: what the player sees, the retry
// window's answers, and starts killed while they download.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <thread>

#include "apps/test_game.h"
#include "engine/platform/stored_settings.h"
#include "storage/crypt.h"
#include "storage/file_system.h"
#include "support/background_process.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "update/catalogue.h"

namespace fs = std::filesystem;

namespace {

using Outcome = test_support::ProcessOutcome;

// Holds one game in two versions and the folders of one installation. A test calls Publish, then
// Serve, then Run: Serve needs the tree, and RunArgs needs the origin that Serve obtains. The data
// folder lasts for the whole test, so a later Run finds what an earlier one stored.
class HostBoot : public ::testing::Test {
 protected:
  // A game of `modules` modules packaged at version 1; the CDN serves `changed` at version 2.
  void Publish(int modules, const std::map<int, int>& changed) {
    // Kept for Expected, which works out the result line from the same numbers the game was
    // written with.
    count = modules;
    versions = changed;
    apps_test::WriteGame(dir.Path() / "v1", modules);
    // Only v1 goes into the packaged assets and only v2 into the CDN tree, so the modules in
    // changed are the ones a start has to download.
    apps_test::PackageGame(dir.Path() / "v1", assets);
    apps_test::WriteGame(dir.Path() / "v2", modules, changed);
    // The digests of version 2, against which stored files and settings are later compared.
    published = publish::CollectModules(dir.Path() / "v2");
    publish::WriteCdnTree(published, cdn);
  }

  void Serve(const std::vector<std::string>& options = {}) {
    server = apps_test::ServeCdn(cdn, options, origin);
    ASSERT_TRUE(server) << "zerun-devcdn did not start";
  }

  std::vector<std::string> RunArgs(const std::vector<std::string>& extra = {}) const {
    std::vector<std::string> args{ZERUN_HOST_BINARY, "run",         "--assets", assets.string(),
                                  "--data",          data.string(), "--cdn",    origin};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
  }
  // A start with nothing on standard input.
  Outcome Run(const std::vector<std::string>& extra = {}) const {
    std::string command;
    // Each argument goes in single quotes because a shell splits the command, so no argument may
    // itself contain a single quote. The empty standard input means that nobody can press a
    // button.
    for (const std::string& arg : RunArgs(extra)) command += "'" + arg + "' ";
    return test_support::RunProcess(command + "</dev/null");
  }

  // For two modules with the second changed to version 2, the line is RESULT M1v1,M2v2.
  std::string Expected() const { return "RESULT " + apps_test::Result(count, versions) + "\n"; }

  // The code folder holds only whole published objects, each the one its stored digest names when it
  // has one: what the persistent loader would load is never a file of another digest.
  void ExpectStoredFilesMatchTheirDigests() const {
    engine::StoredSettings settings(data / "settings" / "settings.db");
    for (const auto& [name, module] : published) {
      // A stored module's file is named by the hash of the module's name, not by the digest of its
      // content, so a new version takes the same place as the old one.
      const fs::path file = data / "files" / "s" / Crypt::CryptSHA256String(name);
      // A module not downloaded yet is no error; only a file that exists has to be right.
      if (!fs::exists(file)) continue;
      EXPECT_EQ(Crypt::CryptMD5BytesFromDisk(file.string()), module.digest) << name;
      const std::string stored = settings.GetString(name);
      // An empty digest is allowed because a kill may leave a file without its setting. A digest
      // of some other content is not.
      EXPECT_TRUE(stored.empty() || stored == module.digest) << name << ": stored " << stored;
    }
  }

  // Modules not yet stored as current.
  int Remaining() const {
    engine::StoredSettings settings(data / "settings" / "settings.db");
    int left = 0;
    for (const auto& [name, module] : published) {
      const fs::path file = data / "files" / "s" / Crypt::CryptSHA256String(name);
      // A module counts as done only when its file exists and its stored digest is the published
      // one; either alone leaves it to be fetched. Application.init is left out here, as it is in
      // the final check of the killed starts.
      if (name != "Application.init" && !(fs::exists(file) && settings.GetString(name) == module.digest))
        ++left;
    }
    return left;
  }

  // Must stay first: the three paths below are built from it, and it has to outlive the server
  // that reads from cdn.
  test_support::TempDir dir;
  fs::path assets = dir.Path() / "assets";
  fs::path cdn = dir.Path() / "cdn";
  fs::path data = dir.Path() / "data";
  publish::ModuleSet published;
  int count = 0;
  std::map<int, int> versions;
  std::unique_ptr<test_support::BackgroundProcess> server;
  std::string origin;
};

// One changed module gives one download. The log level is raised to warning so that standard error
// holds nothing but the boot view and can be compared whole.
TEST_F(HostBoot, TheBootViewShowsTheStagesAndTheDownloadAndTheChangedCodeRuns) {
  Publish(3, {{2, 2}});
  Serve();
  const Outcome first = Run({"--log", "warning"});
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, Expected());
  const std::string seen =
      "Updating...\n  Dezer Idodiza taking off\n  Cleaning up deck\n  Brewing alchemy potions\n"
      "[##############################] 100%\n  Fire elementals powering up the airship\n";
  EXPECT_EQ(first.err, seen);

  // The same data folder again: the changed module is already stored, so the second start only
  // asks whether anything is new.
  const Outcome second = Run({"--log", "warning"});
  EXPECT_EQ(second.status, 0) << second.err;
  EXPECT_EQ(second.out, Expected());
  EXPECT_EQ(second.err.find("100%"), std::string::npos) << "nothing to download: no progress bar";
  const std::string log = server->Err();
  std::size_t requests = 0;
  // Each request served leaves one log line with its status, so counting the status counts the
  // requests of both starts.
  for (std::size_t at = log.find(" 200"); at != std::string::npos; at = log.find(" 200", at + 1)) ++requests;
  EXPECT_EQ(requests, 5u + 3u) << "tags, addresses, version, catalogue, one module; then the first three:\n"
                               << log;
}

TEST_F(HostBoot, AnUnansweredRetryWindowEndsTheRunWithItsTextAndAutoRetryPressesIt) {
  Publish(2, {{1, 2}});
  // Two faults serve two runs: the first run stops at its first fault, which leaves one for the
  // second run to meet, press through and recover from.
  Serve({"--fail-first", "2"});
  const Outcome stopped = Run();
  EXPECT_EQ(stopped.status, 3);
  EXPECT_NE(
      stopped.err.find("zerun-host: the start stopped at the retry window, with no one to press it: Error: "
                       "Connection Failed. Please check your network.\n"),
      std::string::npos)
      << stopped.err;
  // The game's code must not have run at all, so not even a partial result may appear.
  EXPECT_EQ(stopped.out, "");

  const Outcome pressed = Run({"--auto-retry", "1"});
  EXPECT_EQ(pressed.status, 0) << pressed.err;
  EXPECT_EQ(pressed.out, Expected());
  EXPECT_NE(pressed.err.find("(pressed for the player: --auto-retry)"), std::string::npos) << pressed.err;
}

TEST_F(HostBoot, ARefusedPackageEndsTheRunAtTheShutdownWindow) {
  Publish(2, {{1, 2}});
  Serve({"--refuse", "202", "--refuse-action", "notice"});
  // The five presses allowed change nothing, since the shutdown window has no retry to press. The
  // run still ends with status 3.
  const Outcome run = Run({"--auto-retry", "5"});
  EXPECT_EQ(run.status, 3);
  EXPECT_NE(
      run.err.find("+-- Update required\n|   This version is no longer served. Please download the new one.\n"
                   "+--\n"),
      std::string::npos)
      << run.err;
  EXPECT_NE(run.err.find("zerun-host: the start ended at the window: Update required: "), std::string::npos)
      << run.err;
}

TEST_F(HostBoot, ThePlayerPressesTheRetryButtonWithEnter) {
  Publish(2, {{2, 2}});
  Serve({"--fail-first", "1"});
  std::string command;
  for (const std::string& arg : RunArgs({"--log", "warning"})) command += "'" + arg + "' ";
  int terminal = -1;
  // The child gets a pseudo-terminal as its input and output, so the host finds a player there
  // instead of an empty input.
  const pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
  ASSERT_GE(child, 0);
  if (child == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
    // Reached only if the shell could not be started. _exit leaves without running the test
    // program's own exit handlers in the child.
    _exit(127);
  }
  std::string screen;
  char buffer[4096];
  bool answered = false;
  ssize_t n;
  while ((n = read(terminal, buffer, sizeof buffer)) > 0) {
    screen.append(buffer, static_cast<std::size_t>(n));
    // The text read so far is searched as a whole, because a read may end in the middle of the
    // prompt. answered keeps Enter from being sent twice.
    if (!answered && screen.find("press Enter to retry") != std::string::npos) {
      answered = write(terminal, "\n", 1) == 1;
    }
  }
  close(terminal);
  int raw = 0;
  waitpid(child, &raw, 0);
  EXPECT_TRUE(answered) << screen;
  EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << screen;
  // Searched for and not compared, since the screen mixes both output streams and the echo of the
  // key.
  EXPECT_NE(screen.find("RESULT M1v1,M2v2"), std::string::npos) << screen;
}

// A start killed at a random moment of its downloads (fixed seeds), then started again: the second
// start always converges on the published code, and no file stored as current holds other bytes.
class HostBootKilled : public HostBoot, public ::testing::WithParamInterface<unsigned> {};

TEST_P(HostBootKilled, AStartKilledWhileDownloadingConvergesOnTheNextStart) {
  constexpr int kModules = 16;
  std::map<int, int> all;
  // Every module changes, which gives the kill as many downloads as possible to land in.
  for (int i = 1; i <= kModules; ++i) all[i] = 2;
  Publish(kModules, all);
  Serve();
  // A fixed seed repeats the choices of count and delay, though not the exact timing of the
  // processes.
  std::mt19937 random(GetParam());
  for (int round = 0; round < 2; ++round) {
    // Killed after a random number of the files still to come, and a random moment more.
    const int left = Remaining();
    // Two fewer than remain, so that the kill tends to land before the end: with 16 left the range
    // is 0 to 14. With 1 left, max turns the -1 into 0 and keeps the range valid.
    const int stored = std::uniform_int_distribution<int>(0, std::max(0, left - 2))(random);
    const auto extra = std::chrono::microseconds(std::uniform_int_distribution<int>(0, 40000)(random));
    {
      test_support::BackgroundProcess host(RunArgs());
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      // Progress is read from the host's log. These lines are absent at log level warning, so
      // RunArgs is called without that option.
      auto downloaded = [&] {
        const std::string err = host.Err();
        int found = 0;
        for (std::size_t at = err.find("Download Success: Game."); at != std::string::npos;
             at = err.find("Download Success: Game.", at + 1))
          ++found;
        return found;
      };
      // The deadline keeps the test from hanging when fewer downloads arrive than were asked for;
      // the kill then simply comes later.
      while (downloaded() < stored && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      std::this_thread::sleep_for(extra);
      // SIGKILL cannot be caught, so the host has no chance to finish a file or write a setting.
      host.Stop(SIGKILL);
    }
    ExpectStoredFilesMatchTheirDigests();
  }
  const Outcome converged = Run();
  EXPECT_EQ(converged.status, 0) << converged.err;
  EXPECT_EQ(converged.out, Expected());
  ExpectStoredFilesMatchTheirDigests();
  engine::StoredSettings settings(data / "settings" / "settings.db");
  for (const auto& [name, module] : published) {
    if (name == "Application.init") continue;
    // Stricter than the check after a kill: once a start has completed, an empty digest is no
    // longer accepted.
    EXPECT_EQ(settings.GetString(name), module.digest) << name;
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, HostBootKilled, ::testing::Values(1u, 2u, 3u, 4u));

}  // namespace
