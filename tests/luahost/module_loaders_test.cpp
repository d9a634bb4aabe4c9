/*
 * Checks which source wins when Lua code requires a module: files stored in the data folder come
 * first, in three candidate places, then the packaged archive, and a miss raises a Lua error. Most
 * tests prepare an archive or stored files, start the manager and read the result of a require
 * through Eval. Lua keeps results in package.loaded, so a test that requires a name again after a
 * success clears that entry first. The last test needs no Lua state: it compares the loader that
 * keeps folder listings with LoadPersistentModule.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <span>

#include "engine/log.h"
#include "lua/error.h"
#include "lua_host_fixture.h"
#include "luahost/core_archive_loader.h"
#include "luahost/persistent_loader.h"

namespace luahost_test {
namespace {

class ModuleLoaders : public LuaHostTest {
 protected:
  // Source of the start-up module. Tests hand it to Start, or store it as Application.init when
  // they call Initialize themselves.
  const std::string entry = RecordingEntry();
};

TEST_F(ModuleLoaders, NamesDifferingInCaseFindTheSameModule) {
  Packaged("Game.Rules", "return 'rules from the archive'");
  Start(entry);
  EXPECT_EQ(Eval("require('game.RULES')"), "rules from the archive");
}

// Both places hold the module and each copy returns its own text, so the result tells which one
// was used.
TEST_F(ModuleLoaders, DownloadedCodeOverridesTheArchive) {
  Packaged("Game.Rules", "return 'archive'");
  Downloaded("s", "Game.Rules", "return 'downloaded'");
  Start(entry);
  EXPECT_EQ(Eval("require('Game.Rules')"), "downloaded");
}

TEST_F(ModuleLoaders, PersistentCandidatesAreTriedInOrder) {
  // The third candidate is the digest of the module as a path, lower-cased by the digest.
  auto candidates = luahost::PersistentCandidates("/w", "Application.init");
  // The first two candidates differ only in their folder: both file names are the digest of the
  // lower-cased dotted name.
  EXPECT_EQ(candidates[0], "/w/s/" + Crypt::CryptSHA256String("application.init"));
  EXPECT_EQ(candidates[1], "/w/manifests/" + Crypt::CryptSHA256String("application.init"));
  EXPECT_EQ(candidates[2], "/w/" + Crypt::CryptSHA256String("application/init.lua"));

  // This is the third candidate for Game.Rules: lower case, the dot turned into a slash, .lua
  // added, and no subfolder. The first candidate, in s, is left out, so the manifest must win.
  Downloaded("", "game/rules.lua", "return 'path form'");
  Downloaded("manifests", "Game.Rules", "return 'manifest'");
  Start(entry);
  EXPECT_EQ(Eval("require('Game.Rules')"), "manifest");
  // Without this the next require would return the cached 'manifest' and never reach the loaders.
  lua::DoString(L(), "package.loaded['Game.Rules'] = nil");
  auto stored = luahost::PersistentCandidates(engine::Application::DataPath(), "Game.Rules");
  // Asserted because remove returns false when there was no such file; the last check would then
  // say nothing about falling through to the third candidate.
  ASSERT_TRUE(std::filesystem::remove(stored[1]));
  EXPECT_EQ(Eval("require('Game.Rules')"), "path form");
}

// The folders are listed once per environment; what is written or removed afterwards, through the file
// system facade or Lua's own file functions, decides the next require all the same.
TEST_F(ModuleLoaders, FilesWrittenOrRemovedAfterTheFirstRequireAreSeen) {
  Packaged("Game.Rules", "return 'archive'");
  Start(entry);
  const std::string dataPath = engine::Application::DataPath();
  const std::string downloaded = luahost::PersistentCandidates(dataPath, "Game.Rules")[0].string();
  const std::string manifest = luahost::PersistentCandidates(dataPath, "Game.Rules")[1].string();
  std::string scrambled = "return 'written by Lua'";
  // Stored code is scrambled on disk and the loader undoes it, so a file that Lua writes itself
  // must hold scrambled bytes too.
  Crypt::CryptBytesInPlace(std::span(reinterpret_cast<std::uint8_t*>(scrambled.data()), scrambled.size()));
  // Pushed with its length, since scrambled bytes may include a zero. Both values become globals
  // because the chunks run by the later steps refer to them by name.
  lua_pushlstring(L(), scrambled.data(), scrambled.size());
  lua_setglobal(L(), "scrambled");
  lua_pushstring(L(), manifest.c_str());
  lua_setglobal(L(), "manifest");

  struct Step {
    const char* what;
    std::function<void()> change;
    const char* module;
    const char* expected;
  };
  // The order matters, as each step starts from the files the one before it left. Game.Rules goes
  // from archive to downloaded, back to archive, to the manifest written by Lua, and back to
  // archive again.
  const Step steps[] = {
      {"nothing changed yet", [] {}, "Game.Rules", "archive"},
      {"a new module downloaded", [&] { Downloaded("s", "Game.Later", "return 'later'"); }, "Game.Later",
       "later"},
      {"a download overrides the archive", [&] { Downloaded("s", "Game.Rules", "return 'downloaded'"); },
       "Game.Rules", "downloaded"},
      {"the download deleted", [&] { FileSystem::Delete(downloaded); }, "Game.Rules", "archive"},
      {"Lua writes a manifest with io.open, into a folder made since",
       [&] {
         // io.open does not create missing folders, so the parent has to exist before Lua can
         // write the file.
         std::filesystem::create_directory(std::filesystem::path(manifest).parent_path());
         lua::DoString(L(), "local f = assert(io.open(manifest, 'wb')) f:write(scrambled) f:close()");
       },
       "Game.Rules", "written by Lua"},
      {"Lua removes it with os.remove", [&] { lua::DoString(L(), "assert(os.remove(manifest))"); },
       "Game.Rules", "archive"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.change();
    // Forgets the result of the previous step; otherwise require would answer from its cache and
    // hide the change.
    lua::DoString(L(), std::string("package.loaded['") + step.module + "'] = nil");
    EXPECT_EQ(Eval(std::string("require('") + step.module + "')"), step.expected);
  }
}

// Unzip counts its change before its callback runs, so a require there finds what it unpacked.
TEST_F(ModuleLoaders, ModulesUnzippedIntoTheFolderAreFoundFromTheCallback) {
  Start(entry);
  const std::filesystem::path sources = dir.Path() / "zipped-sources";
  std::filesystem::create_directories(sources / "Game");
  // The temporary stream closes at the end of this statement, so the source is fully written
  // before CollectModules reads it.
  std::ofstream(sources / "Game" / "Zipped.lua") << "return 'unzipped'";
  publish::WritePackagedAssets(publish::CollectModules(sources), dir.Path() / "zipped");
  // A failed require leaves nothing in package.loaded, so the one in the callback searches again
  // without any clearing.
  EXPECT_EQ(Eval("pcall(require, 'Game.Zipped')"), "false");  // listed before the unzip
  std::string found;
  // Unpacks into s, the folder of the first candidate. The require succeeds only if the archive's
  // entry names and bytes already have the form the loader expects there.
  FileSystem::Unzip((dir.Path() / "zipped").string() + Zerun::Zerun::CoreArchivePath(),
                    engine::Application::DataPath() + "/s",
                    [&](bool, const std::string&) { found = Eval("require('Game.Zipped')"); });
  EXPECT_EQ(found, "unzipped");
}

TEST_F(ModuleLoaders, TheStoredCatalogueLoadsAsAModule) {
  // Found under manifests, the second candidate. A stored module may return a table, which the
  // caller indexes like any other.
  Downloaded("manifests", "catalogue", R"(return { ["scripts/Application.init"] = "f2/00" })");
  Start(entry);
  EXPECT_EQ(Eval("require('catalogue')['scripts/Application.init']"), "f2/00");
}

TEST_F(ModuleLoaders, DevelopmentModeSkipsTheArchive) {
  Packaged("Game.Rules", "return 'archive'");
  Publish();
  // The archive stays closed in this mode, so the start-up module has to come from the data
  // folder. The flag is set before Initialize, which acts on it.
  Downloaded("s", "Application.init", entry);
  manager->dev = true;
  manager->Initialize();
  EXPECT_FALSE(Zerun::Zerun::IsArchiveOpen(*manager->LuaEnvironment()));
  try {
    Eval("require('Game.Rules')");
    FAIL() << "found a module of the archive in development mode";
  } catch (const lua::Error& error) {
    // Lua's require opens its message with this text and appends what each searcher reported. The
    // second check looks for the host's own searcher among those reports.
    EXPECT_NE(error.Message().find("module 'Game.Rules' not found"), std::string::npos);
    EXPECT_NE(error.Message().find("no host code file 'Game.Rules'"), std::string::npos);
  }
}

TEST_F(ModuleLoaders, MissingArchiveIsLoggedAndDownloadedCodeStillRuns) {
  Downloaded("s", "Application.init", entry);
  // Made before Initialize so that it catches what is logged during start-up. A missing archive is
  // an error in the log only: the manager still ends up initialized.
  engine::LogCapture log;
  manager->Initialize();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "Code not loaded"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Info, "[LuaManager]Initialize"));
  EXPECT_TRUE(log.Contains("sdkPath: " + engine::Application::ApplicationDataPath() + "/ThirdParty/Zerun/"));
  EXPECT_TRUE(manager->Initialized);
}

TEST_F(ModuleLoaders, NoNativeModulesAreLoaded) {
  Start(entry);
  // With an empty cpath, require has no place to look for C libraries.
  EXPECT_EQ(Eval("package.cpath"), "");
}

// An empty chunk returns no value, and require then gives true. An empty entry must therefore
// count as found, not as missing.
TEST_F(ModuleLoaders, EmptyArchiveEntryIsAnEmptyModule) {
  Packaged("Game.Empty", "");
  Start(entry);
  EXPECT_EQ(Eval("require('Game.Empty')"), "true");
}

TEST_F(ModuleLoaders, SyntaxErrorOfAModuleReachesTheRequiringCode) {
  Packaged("Game.Broken", "return {");
  Start(entry);
  // pcall returns false and the message; select drops the false, and match checks that the message
  // names the broken module.
  EXPECT_EQ(Eval("select(2, pcall(require, 'Game.Broken')):match('Game.Broken') ~= nil"), "true");
}

}  // namespace
}  // namespace luahost_test

namespace luahost_test {
namespace {

// The listing loader against the one that looks at the disk, for every mix of the three candidates.
TEST(PersistentCodeFiles, TheSameFileWinsAsOnTheDiskAndTheFoldersAreListedOncePerChange) {
  test_support::TempDir dir;
  const std::filesystem::path root = dir.Path();
  const auto candidates = luahost::PersistentCandidates(root, "Game.Rules");
  const char* sources[] = {"return 's'", "return 'manifests'", "return 'path form'"};
  std::filesystem::create_directories(root / "s");
  std::filesystem::create_directories(root / "manifests");
  luahost::PersistentCodeFiles files(root);
  // Keeps a module that was not found apart from one that is empty.
  auto text = [](const std::optional<engine::Bytes>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("nothing");
  };
  // Bit i of present says whether candidate i exists. For 6, binary 110, candidates 1 and 2 are
  // written and 0 is deleted, so 'manifests' is expected.
  for (int present = 0; present < 8; ++present) {
    SCOPED_TRACE(present);
    std::string expected = "nothing";
    // Counts down so that the candidate with the lowest index sets expected last, which is the
    // order of precedence.
    for (int i = 2; i >= 0; --i) {
      if ((present & (1 << i)) != 0) {
        std::string source = sources[i];
        FileSystem::WriteAllBytes(candidates[i].string(),
                                  Crypt::CryptBytes(engine::Bytes(source.begin(), source.end())));
        expected = source;
      } else {
        // Also runs for files that were never written, as in the first pass, so deleting an absent
        // file must not fail.
        FileSystem::Delete(candidates[i].string());
      }
    }
    EXPECT_EQ(text(files.Load("Game.Rules")), expected);
    EXPECT_EQ(text(luahost::LoadPersistentModule(root, "Game.Rules")), expected);
  }

  // A folder is not a file; a link to a file is.
  FileSystem::Delete(candidates[0].string());
  std::filesystem::create_directory(candidates[0]);
  std::filesystem::create_symlink(candidates[2], candidates[1].parent_path() / "link");
  FileSystem::Delete(candidates[1].string());
  std::filesystem::rename(candidates[1].parent_path() / "link", candidates[1]);
  // The folder, the link and the rename were made through std::filesystem rather than the facade,
  // so the change is announced by hand.
  FileSystem::NoteChange();
  EXPECT_EQ(text(files.Load("Game.Rules")), "return 'path form'");
  EXPECT_EQ(text(luahost::LoadPersistentModule(root, "Game.Rules")), "return 'path form'");

  // Taken right after a load, when the listing is current. The four loads below, misses included,
  // must not add to it.
  const int listings = files.ListingCount();
  for (const char* name : {"Game.Rules", "Game.Other", "catalogue", "Game.Rules"}) files.Load(name);
  EXPECT_EQ(files.ListingCount(), listings);
  // Any write through the facade counts as a change, even of a file no module maps to, and costs
  // one new listing.
  FileSystem::WriteAllBytes((root / "unrelated").string(), engine::Bytes{1});
  files.Load("Game.Rules");
  EXPECT_EQ(files.ListingCount(), listings + 1);
}

}  // namespace
}  // namespace luahost_test
