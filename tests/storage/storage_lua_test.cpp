/*
 * Runs small Lua chunks against the storage functions exposed under Host and compares the strings
 * they return with values known to the C++ side. The fixture registers the engine exports and the
 * storage exports, installs both in one Lua state, and hands each chunk to that state. Paths reach
 * Lua as globals or are spliced into the chunk text, and files are prepared or checked from C++ on
 * the same temporary folder. An error raised in a chunk arrives here as lua::Error unless the
 * chunk catches it with pcall.
 */
#include "storage/storage_lua.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/assets/asset_bundle_format.h"
#include "engine/lua/engine_lua.h"
#include "engine/platform/application.h"
#include "engine/world.h"
#include "lua/error.h"
#include "lua/exports.h"
#include "lua/protected_call.h"
#include "lua/state.h"
#include "storage/bundle_scrambler.h"
#include "storage/crypt.h"
#include "support/lua_chunks.h"
#include "temp_folder.h"
#include "zip_builder.h"

namespace {

class StorageLuaTest : public ::testing::Test {
 protected:
  // Both registrations fill one export table, and InstallHost must come last so that it sees the
  // complete table.
  StorageLuaTest() {
    lua::Exports exports;
    RegisterEngineLua(exports);  // the bundles that AssetBundleHelper answers
    RegisterStorageLua(exports);
    lua::InstallHost(L, exports);
  }
  // Runs a chunk that returns one string.
  std::string Run(const std::string& code) { return test_support::Eval(L, code); }
  // Members are destroyed in reverse order, so the Lua state goes while the world still exists.
  engine::World world;
  lua::State L;
  TempFolder folder;
};

TEST_F(StorageLuaTest, CryptDigestsAndScramblesLuaStrings) {
  EXPECT_EQ(Run("return Host.Crypt.CryptMD5Bytes('abc')"), "f2/ba8f84ab5c1bce84a7b441cb1959cfc7093b7f");
  // Lua passes upper case and C++ lower case, and the digests must agree: the case of the input
  // does not count.
  EXPECT_EQ(Run("return Host.Crypt.CryptSHA256String('ABC')"), Crypt::CryptSHA256String("abc"));
  // The length 4 is needed because the second byte is NUL. Together with 0xff this shows that
  // strings cross between Lua and C++ by length and as raw bytes.
  const std::string data("a\0b\xff", 4);
  const engine::Bytes scrambled = Crypt::CryptBytes(ToBytes(data));
  EXPECT_EQ(Run("return Host.Crypt.CryptBytes('a\\0b\\255')"),
            std::string(scrambled.begin(), scrambled.end()));
  // Lua strings cannot be changed, so the in-place variant also has to return its result.
  EXPECT_EQ(Run("return Host.Crypt.CryptBytesInPlace('a\\0b\\255')"),
            std::string(scrambled.begin(), scrambled.end()));
  // Scrambling is its own inverse: applying it twice gives the input back.
  EXPECT_EQ(Run("local C = Host.Crypt return C.CryptBytes(C.CryptBytes('round trip'))"), "round trip");
  // Combine is not available to scripts, and looking it up gives nil, not an error.
  EXPECT_EQ(Run("return tostring(Host.Crypt.Combine)"), "nil");
}

TEST_F(StorageLuaTest, FileSystemReachesFilesAndReportsErrorsToLua) {
  const std::string dir = folder / "data/s";
  // Handing the path over as a global avoids quoting it inside the chunk text.
  lua_pushstring(L, dir.c_str());
  lua_setglobal(L, "dir");
  // The steps depend on each other: the file is deleted before DirectoryDelete, which without
  // recursion accepts only an empty folder. The result has 3 bytes, as the NUL in the middle must
  // survive writing, moving and reading.
  EXPECT_EQ(Run(R"(
    local FS = Host.FileSystem
    FS.DirectoryCreate(dir)
    FS.WriteAllBytes(dir .. '/f', 'x\0y')
    FS.Move(dir .. '/f', dir .. '/g')
    assert(not FS.Exists(dir .. '/f') and FS.Exists(dir .. '/g') and FS.DirectoryExists(dir))
    assert(FS.GetPath(dir) == dir)
    assert(Host.Crypt.CryptMD5BytesFromDisk(dir .. '/g') == Host.Crypt.CryptMD5Bytes('x\0y'))
    local data = FS.ReadAllBytes(dir .. '/g')
    FS.Delete(dir .. '/g')
    FS.DirectoryDelete(dir, false)
    return data)"),
            std::string("x\0y", 3));
  EXPECT_EQ(Run("return tostring(Host.FileSystem.Log)"), "nil");
  // The chunk has no pcall, so the C++ exception for the missing file becomes a Lua error and
  // leaves Run as lua::Error with the path still in its text.
  try {
    Run("return Host.FileSystem.ReadAllBytes(dir .. '/missing')");
    FAIL() << "a missing file is an error in Lua too";
  } catch (const lua::Error& error) {
    EXPECT_NE(std::string(error.what()).find(dir + "/missing"), std::string::npos) << error.what();
  }
}

// Lua strings carry NUL bytes; a path that holds one reaches no file.
TEST_F(StorageLuaTest, APathWithANulByteFromLuaIsAnError) {
  WriteTestFile(folder.Path() / "important.dat", "precious");
  lua_pushstring(L, (folder.Path().string() + "/").c_str());
  lua_setglobal(L, "dir");
  // With pcall, the chunk turns the error into a string that starts with "false ", followed by the
  // message.
  const std::string error = Run(R"(
    local ok, err = pcall(Host.FileSystem.Delete, dir .. 'important.dat\0.tmp')
    return tostring(ok) .. ' ' .. tostring(err))");
  // Searching backwards from position 0 can match only at the start, so this is a prefix test.
  EXPECT_EQ(error.rfind("false ", 0), 0u) << error;
  EXPECT_NE(error.find("FileSystem.Delete: the path holds a NUL byte"), std::string::npos) << error;
  EXPECT_EQ(ReadTestFile(folder.Path() / "important.dat"), "precious");
  // A NUL at the very end of the path is refused too, even though cutting it off would name the
  // existing file.
  EXPECT_EQ(Run("return tostring(pcall(Host.FilePack().Pack, Host.FilePack(), dir .. 'important.dat\\0'))"),
            "false");
}

TEST_F(StorageLuaTest, UnzipCallsTheLuaCallbackOnce) {
  BuildZip(folder / "a.zip", {{"m/x.lua", "return 1", true}});
  lua_pushstring(L, (folder / "a.zip").c_str());
  lua_setglobal(L, "zip");
  lua_pushstring(L, (folder / "out").c_str());
  lua_setglobal(L, "out");
  // The counter is read right after Unzip returns, so the callback must have run by then. The
  // brackets make an empty message visible: success gives "1 true[]".
  EXPECT_EQ(Run(R"(
    local calls, result = 0, nil
    Host.FileSystem.Unzip(zip, out, function(ok, message) calls = calls + 1 result = tostring(ok) .. '[' .. message .. ']' end)
    return calls .. ' ' .. result)"),
            "1 true[]");
  EXPECT_EQ(ReadTestFile(folder / "out/m/x.lua"), "return 1");
}

}  // namespace

namespace {

TEST_F(StorageLuaTest, FilePackPacksSavesAndUnpacksFromLua) {
  WriteTestFile(folder.Path() / "a.txt", "first");
  WriteTestFile(folder.Path() / "b.txt", "second");
  const std::string dir = folder.Path().string();
  // The alias alpha becomes the key of the first file; without an alias, the key is the path as
  // given. Unpack returns contents still scrambled, so each passes through CryptBytes before it
  // reads as "first" or "second".
  EXPECT_EQ(Run("local pack = Host.FilePack()\n"
                "pack:Pack('" +
                dir +
                "/a.txt', 'alpha')\n"
                "pack:Pack('" +
                dir +
                "/b.txt')\n"
                "pack:Save('" +
                dir +
                "/all.pack')\n"
                "local f = io.open('" +
                dir +
                "/all.pack', 'rb'); local bytes = f:read('a'); f:close()\n"
                "local files = Host.FilePack.Unpack(bytes)\n"
                "return Host.Crypt.CryptBytes(files.alpha) .. ' ' .. Host.Crypt.CryptBytes(files['" +
                dir + "/b.txt'])"),
            "first second");
  // These four bytes do not make a complete pack, and Unpack must raise an error that pcall can
  // hand back as text.
  const std::string error =
      Run("local ok, err = pcall(Host.FilePack.Unpack, '\\1\\0\\0\\0') return tostring(err)");
  EXPECT_NE(error.find("FilePack.Unpack: block"), std::string::npos) << error;
}

TEST_F(StorageLuaTest, BundlesLoadFromLuaWithTheirAssetNamesAndAssetsByName) {
  engine::AppConfig config;
  config.packagedAssetsPath = folder / "assets";
  config.dataPath = folder / "data";
  config.settingsPath = folder / "settings.db";
  // The configuration is shared by the whole process, so the test sets it before any path is used
  // and puts the defaults back at the end.
  engine::Application::Configure(config);
  engine::Bytes bundle =
      engine::EncodeAssetBundle("ui", {{"title.txt", ToBytes("Zerun")}, {"b", ToBytes("\1\2")}});
  // The loaders expect bundles scrambled with this key, so the encoded bytes are XORed in place
  // before they are written.
  storage::XorWithKey(bundle, storage::BundleKey());
  std::filesystem::create_directories(folder.Path() / "assets/a");
  WriteTestFile(folder.Path() / "assets/a/ui.bundle", std::string(bundle.begin(), bundle.end()));

  // Loading an asset twice gives the same object, and a missing name gives nil. The names keep the
  // order of encoding, and asset b counts 2 bytes. After Unload(true), reading title.text raises
  // an error, which shows up as the final "false".
  EXPECT_EQ(Run(R"(
    local Helper = Host.AssetBundleHelper
    Helper.CopyStreamingAssetToPersistentPath('ui.bundle')
    local bundle = Helper.LoadFromStreamingAssets('a/ui.bundle')
    assert(Helper.LoadFromPersistentData(Host.Application.DataPath() .. '/a/ui.bundle') == nil)
    assert(#Helper.GetAllAssetBundleNames() == 0 and Helper.LoadAssetAtPath('x', Host.AssetBundle) == nil)
    local title = bundle:LoadAsset('title.txt')
    assert(bundle:LoadAsset('title.txt') == title and bundle:LoadAsset('missing') == nil)
    local names = table.concat(bundle:GetAllAssetNames(), ',')
    local text = bundle.name .. ' ' .. names .. ' ' .. title.text .. ' ' .. #bundle:LoadAsset('b').bytes
    bundle:Unload(true)
    return text .. ' ' .. tostring(pcall(function() return title.text end)))"),
            "ui title.txt,b Zerun 2 false");
  engine::Application::Configure(engine::AppConfig{});
}

}  // namespace
