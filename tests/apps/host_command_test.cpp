#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "support/process.h"
#include "support/temp_dir.h"

namespace {

using Outcome = test_support::ProcessOutcome;

Outcome RunHost(const std::string& args) {
  return test_support::RunProcess(std::string(ZERUN_HOST_BINARY) + " " + args);
}

class HostScript : public ::testing::Test {
 protected:
  std::string Script(const std::string& source) {
    std::string path = (dir.Path() / ("script" + std::to_string(++count) + ".lua")).string();
    std::ofstream(path) << source;
    return path;
  }
  test_support::TempDir dir;
  int count = 0;
};

TEST_F(HostScript, ExportedTypesAndArgumentsAreThere) {
  Outcome run = RunHost("script " +
                        Script("print(Host.Crypt.CryptMD5Bytes('abc')) print(#arg, arg[1], ...)") + " first");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "f2/ba8f84ab5c1bce84a7b441cb1959cfc7093b7f\n1\tfirst\tfirst\n");
}

TEST_F(HostScript, BuildConfigurationAndLuaHostAreExported) {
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

TEST_F(HostScript, AnErrorInACallbackOfTheHostPrintsItsTraceback) {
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
  EXPECT_EQ(run.out, "");
  EXPECT_NE(run.err.find("callback failed"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("stack traceback:"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("in field 'Unzip'"), std::string::npos) << run.err;  // the host call in between
}

// A script's require finds the modules beside it, and nothing from the working folder.
TEST_F(HostScript, RequireFindsModulesBesideTheScriptOnly) {
  auto write = [](const std::filesystem::path& path, const std::string& source) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << source;
  };
  const std::filesystem::path game = dir.Path() / "game";
  const std::filesystem::path work = dir.Path() / "work";
  write(game / "helper.lua", "return 'beside the script'");
  write(game / "lib" / "init.lua", "return 'a folder beside the script'");
  write(work / "stray.lua", "return 'from the working folder'");
  write(game / "main.lua", R"(
    print((require("helper")), (require("lib")))
    local ok, message = pcall(require, "stray")
    print(ok, (message:gsub("\n.*", "")))
  )");
  Outcome run = test_support::RunProcess("cd '" + work.string() + "' && " + ZERUN_HOST_BINARY + " script '" +
                                         (game / "main.lua").string() + "'");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "beside the script\ta folder beside the script\nfalse\tmodule 'stray' not found:\n");
}

TEST_F(HostScript, QuitEndsTheScriptAtOnceWithItsCode) {
  Outcome run = RunHost("script " + Script("print('before') Host.Application.Quit(3) print('after')"));
  EXPECT_EQ(run.status, 3);
  EXPECT_EQ(run.out, "before\n");
}

TEST_F(HostScript, SyntaxErrorAndMissingFileFail) {
  EXPECT_EQ(RunHost("script " + Script("this is not lua")).status, 1);
  EXPECT_EQ(RunHost("script " + (dir.Path() / "absent.lua").string()).status, 2);
}

TEST(HostRun, DemoGameRunsItsFramesAndQuits) {
  test_support::TempDir data;
  Outcome run = RunHost("run --assets " + std::string(ZERUN_DEMO_ASSETS) + " --data " + data.Path().string());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("[demo] a 7x7 board of 4 elements"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("[demo] final score"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("patterns "), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("[demo] LuaDestroy"), std::string::npos) << run.out;
}

TEST(HostRun, FrameLimitEndsTheRun) {
  test_support::TempDir data;
  Outcome run = RunHost("run --frames 3 --assets " + std::string(ZERUN_DEMO_ASSETS) + " --data " +
                        data.Path().string());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out.find("final score"), std::string::npos);
}

TEST(HostRun, TheAndroidPlatformRunsTheDemoOverTheJavaMachine) {
#if !ZERUN_HOST_HAS_JDK
  GTEST_SKIP() << "no JDK";
#endif
  test_support::TempDir data;
  // Every answer comes within a few frames of its request.
  Outcome run = RunHost("run --platform android --frames 30 --assets " + std::string(ZERUN_DEMO_ASSETS) +
                        " --data " + data.Path().string());
  EXPECT_EQ(run.status, 0) << run.err;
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
    EXPECT_EQ(run.out.find(secret), std::string::npos) << secret;
    EXPECT_EQ(run.err.find(secret), std::string::npos) << secret;
  }
  // The desktop platform, the default, makes no tour.
  Outcome plain = RunHost("run --platform desktop --frames 3 --assets " + std::string(ZERUN_DEMO_ASSETS) +
                          " --data " + data.Path().string());
  EXPECT_EQ(plain.status, 0) << plain.err;
  EXPECT_EQ(plain.out.find("[platform]"), std::string::npos);
  EXPECT_EQ(RunHost("run --platform ios").status, 2);
}

}  // namespace
