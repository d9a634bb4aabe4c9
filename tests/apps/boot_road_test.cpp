// The boot road in this process, from the boot view's creation to the Lua entry, against zerun-devcdn on
// loopback over the real web transport.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <lua.hpp>

#include "apps/test_game.h"
#include "boot/boot_scene.h"
#include "boot/game_core_config.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/platform/stored_settings.h"
#include "engine/platform/web_requests.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "luahost/lua_manager.h"
#include "net/http_client.h"
#include "storage/crypt.h"
#include "support/background_process.h"
#include "support/temp_dir.h"
#include "update/code_updater.h"

namespace fs = std::filesystem;

namespace {

// The tests name modules up to Game.M6, so a smaller count would leave some of the published
// versions without a module.
constexpr int kModules = 6;

// Holds one device, one package and one CDN in a temporary folder. The device's files and settings
// outlast a RunStart, so several starts in one test behave like launches of the same installation.
// A test publishes first, then serves, then starts.
class BootRoad : public ::testing::Test {
 protected:
  BootRoad() {
    apps_test::WriteGame(dir.Path() / "v1", kModules);
    apps_test::PackageGame(dir.Path() / "v1", assets);
    engine::AppConfig config;
    config.dataPath = dir.Path() / "data" / "files";
    config.settingsPath = dir.Path() / "data" / "settings.db";
    config.packagedAssetsPath = assets;
    config.applicationDataPath = dir.Path() / "data";
    engine::Application::Configure(config);
  }
  // Runs before the members are destroyed, so the settings database is closed while its folder
  // still exists. The tag and server addresses are static and would otherwise carry over into the
  // next test.
  ~BootRoad() override {
    engine::StoredSettings::CloseInstance();
    GameCoreConfig::tag.clear();
    GameCoreConfig::UrlJson.clear();
  }

  // The CDN serves the game with these module versions from now on.
  void Publish(const std::map<int, int>& versions) {
    // The first call writes "v2", since "v1" holds the sources of the package. Each call describes
    // the whole game, not a change to the previous one: a module left out is back at its packaged
    // version.
    const fs::path sources = dir.Path() / ("v" + std::to_string(++published_ + 1));
    apps_test::WriteGame(sources, kModules, versions);
    apps_test::PublishGame(sources, cdn);
  }

  void Serve(const std::vector<std::string>& options = {}) {
    // A test may call this again: the new server is started first, and the assignment then ends
    // the old one. RunStart reads `origin`, so it has to come after this call.
    server = apps_test::ServeCdn(cdn, options, origin);
    ASSERT_TRUE(server) << "zerun-devcdn did not start";
  }

  struct Start {
    std::string result;       // what the game's modules said, once the Lua host ran
    int downloads = 0;        // code files stored
    // Stays -1 when the end of the sequence or the hand-over was not observed.
    int handOverFrames = -1;  // frames from the end of the sequence to the hand-over
    InitView::Notice notice = InitView::Notice::None;
    std::string title;
    std::string message;
  };

  // One start of the host, as the boot scene runs it, pressing the notice window's button up to
  // `presses` times, each after `atWindow` has looked; it ends once the Lua host has run, or at a window
  // that nobody answers.
  Start RunStart(int presses = 0, const std::function<void(const Start&)>& atWindow = {}) {
    // Declared before the world and therefore destroyed after it, so the capture spans the world's
    // whole life.
    engine::LogCapture capture;
    engine::World world;
    InitView& view = boot::BuildBootCanvas(world, GameCoreConfig::ChannelGooglePlay);
    engine::SceneObject& managerObject = world.CreateSceneObject("Lua Manager");
    // Only the origin is replaced, so the requests use the edition's real paths on the local
    // server.
    managerObject.AddComponent<CodeUpdater>(CodeUpdater::CdnAddresses::Edition().WithOrigin(origin));
    LuaManager& manager = managerObject.AddComponent<LuaManager>();
    world.CreateSceneObject("Http Client").AddComponent<Zerun::Net::HttpClient>();

    Start start;
    int sequenceEnded = -1;
    // Bounds a start that reaches neither the Lua host nor a window; it then returns with an empty
    // result, and the test's expectations fail instead of hanging.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int frame = 1; std::chrono::steady_clock::now() < deadline; ++frame) {
      world.Step(1.0f / 60);
      // Gives the network up to 2 ms per frame, which keeps the loop from spinning while requests
      // are under way.
      engine::WebRequests::Of(world).WaitForActivity(std::chrono::milliseconds(2));
      CodeUpdater* updater = CodeUpdater::Instance();
      // Both checks run after the frame's step. If the flag is first seen at frame 40 and the
      // updater is gone at frame 41, handOverFrames is 1.
      if (updater != nullptr && updater->codeDownloading() && sequenceEnded < 0) sequenceEnded = frame;
      if (updater == nullptr && start.handOverFrames < 0 && sequenceEnded > 0)
        start.handOverFrames = frame - sequenceEnded;
      if (manager.Initialized) {
        lua_State* L = manager.LuaEnvironment()->L();
        manager.LuaEnvironment()->PushGlobal("RESULT");
        // A RESULT that is neither a string nor a number gives null and leaves the result empty;
        // the pop below is due either way.
        if (const char* result = lua_tostring(L, -1)) start.result = result;
        lua_pop(L, 1);
        break;
      }
      start.notice = view.NoticeShown();
      if (start.notice == InitView::Notice::None) continue;
      start.title = view.Refs().errorTitleText->GetText();
      start.message = view.Refs().errorInfoText->GetText();
      // With `presses` 1 the first window compares 1 and is answered, and the second compares 0
      // and ends the start. A shutdown window ends it at once, whatever is left.
      if (start.notice == InitView::Notice::Shutdown || presses-- == 0) break;
      // Called before the press, so the callback sees the device as the failure left it.
      if (atWindow) atWindow(start);
      view.Refs().retryConfirmButton->Press();
    }
    for (const auto& line : capture.Lines()) {
      const std::string_view success = "[CodeUpdater] Download Success: ";
      if (line.text.starts_with(success)) {
        const std::string_view what = std::string_view(line.text).substr(success.size());
        // The tag, the server address file and the catalogue log success with the same prefix;
        // what remains are code files, such as "Game.M2".
        if (what != "Url" && what != "Catalogue" && !what.starts_with("Tag - ")) ++start.downloads;
      }
      // Collected over all starts of a test, not reset by each one.
      if (line.level == engine::LogLevel::Error) errors.push_back(line.text);
    }
    return start;
  }

  // The stored file is named by the hash of the module name, so this has to follow the same rule
  // as the updater's own path.
  fs::path CodeFile(const std::string& module) const {
    return fs::path(engine::Application::DataPath()) / "s" / Crypt::CryptSHA256String(module);
  }

  // Must stay above `assets` and `cdn`, whose initialisers use it. Being declared before `server`,
  // it is also destroyed after it, so the folder outlives the process serving from it.
  test_support::TempDir dir;
  fs::path assets = dir.Path() / "assets";
  fs::path cdn = dir.Path() / "cdn";
  std::unique_ptr<test_support::BackgroundProcess> server;
  std::string origin;
  std::vector<std::string> errors;
  int published_ = 0;
};

TEST_F(BootRoad, StartsDownloadWhatDiffersRunItAndThenNothing) {
  // Two of the six modules differ from the package, hence the two downloads expected below.
  Publish({{2, 2}, {5, 2}});
  Serve();
  Start first = RunStart();
  EXPECT_EQ(first.result, apps_test::Result(kModules, {{2, 2}, {5, 2}}));
  EXPECT_EQ(first.downloads, 2);
  EXPECT_TRUE(fs::exists(CodeFile("Game.M2")));
  EXPECT_FALSE(fs::exists(CodeFile("Game.M1"))) << "what the package holds is not downloaded";

  Start second = RunStart();
  EXPECT_EQ(second.result, first.result);
  EXPECT_EQ(second.downloads, 0);
  EXPECT_EQ(second.handOverFrames, 1) << "the hand-over comes on the frame after the comparison";

  // The device already stores the published M2 and M5, so only M6 is fetched.
  Publish({{2, 2}, {5, 2}, {6, 3}});
  Start third = RunStart();
  EXPECT_EQ(third.downloads, 1);
  EXPECT_EQ(third.result, apps_test::Result(kModules, {{2, 2}, {5, 2}, {6, 3}}));

  // M2 and M6 return to their packaged versions and M5 keeps its download, so nothing is fetched,
  // yet the stored M2 has to go: left in place, it could still be run instead of the packaged one.
  Publish({{5, 2}});
  Start fourth = RunStart();
  EXPECT_EQ(fourth.downloads, 0) << "back to the packaged module: its download is deleted";
  EXPECT_FALSE(fs::exists(CodeFile("Game.M2")));
  EXPECT_EQ(fourth.result, apps_test::Result(kModules, {{5, 2}}));
  // The message is evaluated only on failure, when the list has a front element.
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(BootRoad, ARefusedPackageShowsTheServersTexts) {
  Publish({{1, 2}});
  Serve({"--refuse", "rcode1"});
  Start start = RunStart();
  EXPECT_EQ(start.notice, InitView::Notice::Shutdown);
  EXPECT_EQ(start.title, "Update required");
  EXPECT_EQ(start.message, "This version is no longer served. Please download the new one.");
  // An empty result shows that the game's Lua code did not run behind the window.
  EXPECT_TRUE(start.result.empty());
  EXPECT_EQ(start.downloads, 0);
}

TEST_F(BootRoad, ADroppedAnswerOpensTheRetryWindowAndThePressResumes) {
  Publish({{3, 2}});
  Serve({"--fail-first", "1"});
  // No presses are allowed, so the start ends at the first window and its text can be checked.
  Start unanswered = RunStart();
  EXPECT_EQ(unanswered.notice, InitView::Notice::Retry);
  EXPECT_EQ(unanswered.message, "Connection Failed. Please check your network.");

  // A fresh server counts its failures anew. Two failures use up both presses; a third window
  // would end the start without a result.
  Serve({"--fail-first", "2"});
  Start start = RunStart(2);
  EXPECT_EQ(start.result, apps_test::Result(kModules, {{3, 2}}));
  EXPECT_EQ(start.downloads, 1);
}

TEST_F(BootRoad, ACorruptedObjectIsRefusedNothingIsStoredAndTheRetrySucceedsOnceMended) {
  Publish({{2, 2}, {4, 2}});
  Serve({"--corrupt", "Game.M4", "--corrupt-count", "1"});
  int windows = 0;
  // The CDN mends after its first answer for the module: the press fetches the right bytes.
  Start start = RunStart(1, [&](const Start& shown) {
    ++windows;
    EXPECT_EQ(shown.notice, InitView::Notice::Retry);
    // The queue runs in order, so M2 was stored before M4 was refused, and the refusal leaves it
    // alone.
    EXPECT_TRUE(fs::exists(CodeFile("Game.M2")));
    EXPECT_FALSE(fs::exists(CodeFile("Game.M4"))) << "nothing stored";
    EXPECT_FALSE(engine::StoredSettings::Instance().HasKey("Game.M4"));
  });
  EXPECT_EQ(windows, 1);
  EXPECT_EQ(start.result, apps_test::Result(kModules, {{2, 2}, {4, 2}}));
  // The refused answer logs no success, so M4 counts once, for the fetch after the press.
  EXPECT_EQ(start.downloads, 2);
  // Has to be an ASSERT, because the next check reads errors[0].
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_TRUE(errors[0].starts_with("[CodeUpdater] Download Refused: Game.M4: the content digest is "))
      << errors[0];
}

}  // namespace
