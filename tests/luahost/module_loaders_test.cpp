#include <gtest/gtest.h>

#include "engine/log.h"
#include "lua/error.h"
#include "lua_host_fixture.h"
#include "luahost/core_archive_loader.h"
#include "luahost/persistent_loader.h"

namespace luahost_test {
namespace {

class ModuleLoaders : public LuaHostTest {
 protected:
  const std::string entry = RecordingEntry();
};

TEST_F(ModuleLoaders, NamesDifferingInCaseFindTheSameModule) {
  Packaged("Game.Rules", "return 'rules from the archive'");
  Start(entry);
  EXPECT_EQ(Eval("require('game.RULES')"), "rules from the archive");
}

TEST_F(ModuleLoaders, DownloadedCodeOverridesTheArchive) {
  Packaged("Game.Rules", "return 'archive'");
  Downloaded("s", "Game.Rules", "return 'downloaded'");
  Start(entry);
  EXPECT_EQ(Eval("require('Game.Rules')"), "downloaded");
}

TEST_F(ModuleLoaders, PersistentCandidatesAreTriedInOrder) {
  // The third candidate is the digest of the module as a path, lower-cased by the digest.
  auto candidates = luahost::PersistentCandidates("/w", "Application.init");
  EXPECT_EQ(candidates[0], "/w/s/" + Crypt::CryptSHA256String("application.init"));
  EXPECT_EQ(candidates[1], "/w/manifests/" + Crypt::CryptSHA256String("application.init"));
  EXPECT_EQ(candidates[2], "/w/" + Crypt::CryptSHA256String("application/init.lua"));

  Downloaded("", "game/rules.lua", "return 'path form'");
  Downloaded("manifests", "Game.Rules", "return 'manifest'");
  Start(entry);
  EXPECT_EQ(Eval("require('Game.Rules')"), "manifest");
  lua::DoString(L(), "package.loaded['Game.Rules'] = nil");
  auto stored = luahost::PersistentCandidates(engine::Application::DataPath(), "Game.Rules");
  ASSERT_TRUE(std::filesystem::remove(stored[1]));
  EXPECT_EQ(Eval("require('Game.Rules')"), "path form");
}

TEST_F(ModuleLoaders, TheStoredCatalogueLoadsAsAModule) {
  Downloaded("manifests", "catalogue", R"(return { ["scripts/Application.init"] = "f2/00" })");
  Start(entry);
  EXPECT_EQ(Eval("require('catalogue')['scripts/Application.init']"), "f2/00");
}

TEST_F(ModuleLoaders, DevelopmentModeSkipsTheArchive) {
  Packaged("Game.Rules", "return 'archive'");
  Publish();
  Downloaded("s", "Application.init", entry);
  manager->dev = true;
  manager->Initialize();
  EXPECT_FALSE(Zerun::Zerun::IsArchiveOpen());
  try {
    Eval("require('Game.Rules')");
    FAIL() << "found a module of the archive in development mode";
  } catch (const lua::Error& error) {
    EXPECT_NE(error.Message().find("module 'Game.Rules' not found"), std::string::npos);
    EXPECT_NE(error.Message().find("no host code file 'Game.Rules'"), std::string::npos);
  }
}

TEST_F(ModuleLoaders, MissingArchiveIsLoggedAndDownloadedCodeStillRuns) {
  Downloaded("s", "Application.init", entry);
  engine::LogCapture log;
  manager->Initialize();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Code not loaded"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "[LuaManager]Initialize"));
  EXPECT_TRUE(log.Contains("sdkPath: " + engine::Application::ApplicationDataPath() + "/ThirdParty/Zerun/"));
  EXPECT_TRUE(manager->Initialized);
}

TEST_F(ModuleLoaders, NoNativeModulesAreLoaded) {
  Start(entry);
  EXPECT_EQ(Eval("package.cpath"), "");
}

TEST_F(ModuleLoaders, EmptyArchiveEntryIsAnEmptyModule) {
  Packaged("Game.Empty", "");
  Start(entry);
  EXPECT_EQ(Eval("require('Game.Empty')"), "true");
}

TEST_F(ModuleLoaders, SyntaxErrorOfAModuleReachesTheRequiringCode) {
  Packaged("Game.Broken", "return {");
  Start(entry);
  EXPECT_EQ(Eval("select(2, pcall(require, 'Game.Broken')):match('Game.Broken') ~= nil"), "true");
}

}  // namespace
}  // namespace luahost_test
