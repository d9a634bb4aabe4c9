// What a host environment lets Lua code load: text chunks only, modules from the host's loaders only.
#include "luahost/lua_environment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "lua/error.h"
#include "lua/protected_call.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class LuaEnvironmentTest : public ::testing::Test {
 protected:
  // The result of `code` as text, or the message of its error.
  std::string Eval(const std::string& code) {
    try {
      lua::DoString(env.L(), code, "=test", 1);
    } catch (const lua::Error& e) {
      return e.Message();
    }
    std::string text = luaL_tolstring(env.L(), -1, nullptr);
    lua_pop(env.L(), 2);
    return text;
  }

  void Write(const fs::path& path, const std::string& content) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
  }

  test_support::TempDir dir;
  luahost::LuaEnvironment env;
};

// A precompiled chunk skips the compiler's checks and a damaged one crashes the runtime, so load,
// loadfile and dofile refuse them whatever mode is asked for, and still load text as before.
TEST_F(LuaEnvironmentTest, OnlyTextChunksLoad) {
  const std::string binary = (dir.Path() / "binary.luac").string();
  const std::string damaged = (dir.Path() / "damaged.luac").string();
  const std::string text = (dir.Path() / "text.lua").string();
  Write(text, "return 40 + (... or 2)");
  Eval(
      "local dumped = string.dump(function() return 1 end)\n"
      "local f = io.open('" +
      binary +
      "', 'wb') f:write(dumped) f:close()\n"
      "f = io.open('" +
      damaged +
      "', 'wb') f:write(dumped:sub(1, 20) .. ('\\255'):rep(40)) f:close()\n"
      "dumped_chunk = dumped\n"
      "damaged_chunk = dumped:sub(1, 20) .. ('\\255'):rep(40)\n"
      "return 0");
  const std::string refused = "attempt to load a binary chunk (mode is 't')";
  struct Case {
    std::string code;
    std::string result;
  };
  const Case cases[] = {
      {"return select(2, load(dumped_chunk))", refused},
      {"return select(2, load(dumped_chunk, 'chunk', 'b'))", refused},
      {"return select(2, load(damaged_chunk, 'chunk', 'bt'))", refused},
      {"return select(2, loadfile('" + binary + "'))", refused},
      {"return select(2, loadfile('" + damaged + "', 'b'))", refused},
      {"return select(2, pcall(dofile, '" + damaged + "'))", refused},
      {"return load('return 1 + 1')()", "2"},
      {"return load('return x', 'chunk', 'b', {x = 5})()", "5"},
      {"local parts = {dumped_chunk} return select(2, load(function() return table.remove(parts) end))",
       refused},
      {"return loadfile('" + text + "')()", "42"},
      {"return loadfile('" + text + "', 'b', {})(1)", "41"},
      {"return dofile('" + text + "')", "42"},
  };
  for (const Case& c : cases) EXPECT_EQ(Eval(c.code), c.result) << c.code;
}

// Modules come from package.preload and the host's loaders: not from the working folder, nor from the
// system's Lua folders, nor as native libraries.
TEST_F(LuaEnvironmentTest, ModulesComeOnlyFromPreloadAndTheHostsLoaders) {
  struct WorkingFolder {
    explicit WorkingFolder(const fs::path& path) : previous(fs::current_path()) { fs::current_path(path); }
    ~WorkingFolder() { fs::current_path(previous); }
    fs::path previous;
  } working(dir.Path());
  Write(dir.Path() / "stray.lua", "return 'loaded from the working folder'");
  Write(dir.Path() / "stray" / "init.lua", "return 'loaded from the working folder'");
  env.AddLoader([](std::string& name) -> std::optional<engine::Bytes> {
    if (name != "hosted") return std::nullopt;
    std::string source = "return 'from the host'";
    return engine::Bytes(source.begin(), source.end());
  });
  EXPECT_EQ(Eval("return select(2, pcall(require, 'stray'))"),
            "module 'stray' not found:\n\tno field package.preload['stray']\n\tno host code file 'stray'");
  EXPECT_EQ(Eval("return require('hosted')"), "from the host");
  EXPECT_EQ(Eval("package.preload.pre = function() return 'preloaded' end return require('pre')"),
            "preloaded");
  EXPECT_EQ(Eval("return #package.searchers .. ' [' .. package.path .. '] [' .. package.cpath .. ']'"),
            "2 [] []");
}

}  // namespace
