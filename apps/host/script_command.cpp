// zerun-host script: a Lua file in a host environment, waited on like a Node.js script.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/platform/web_request.h"
#include "engine/platform/web_requests.h"
#include "engine/uncaught_error.h"
#include "engine/world.h"
#include "host/boot_scene.h"
#include "host/commands.h"
#include "host/host_exports.h"
#include "host/real_clock.h"
#include "lua/error.h"
#include "lua/protected_call.h"
#include "luahost/lua_environment.h"

namespace host {

namespace {

void PrintLuaError(const lua::Error& error) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", error.Message().c_str());
  if (!error.Traceback().empty()) std::fprintf(stderr, "%s\n", error.Traceback().c_str());
}

// `arg` as the stand-alone interpreter makes it: arg[0] the file, arg[1..n] the arguments.
void SetArgs(lua_State* L, const std::string& file, const std::vector<std::string>& args) {
  lua_createtable(L, static_cast<int>(args.size()), 1);
  lua_pushstring(L, file.c_str());
  lua_rawseti(L, -2, 0);
  for (std::size_t i = 0; i < args.size(); ++i) {
    lua_pushstring(L, args[i].c_str());
    lua_rawseti(L, -2, static_cast<lua_Integer>(i) + 1);
  }
  lua_setglobal(L, "arg");
}

// require finds the script's neighbours too, as the stand-alone interpreter's default path does for a
// script run from its own folder: <folder>/<module with dots as slashes>.lua, then .../init.lua. Text
// only, as for every host loader; the chunk is named by its file.
luahost::LuaEnvironment::Loader ScriptFolderLoader(const std::string& file) {
  return [folder = std::filesystem::absolute(file).parent_path()](
             std::string& name) -> std::optional<engine::Bytes> {
    std::string relative = name;
    std::replace(relative.begin(), relative.end(), '.', '/');
    for (const std::filesystem::path& candidate :
         {folder / (relative + ".lua"), folder / relative / "init.lua"}) {
      std::error_code error;
      if (!std::filesystem::is_regular_file(candidate, error)) continue;
      std::ifstream in(candidate, std::ios::binary);
      if (!in) continue;
      name = candidate.string();
      return engine::Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    return std::nullopt;
  };
}

}  // namespace

int RunScript(const std::string& file, const std::vector<std::string>& args) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "zerun-host: cannot read %s\n", file.c_str());
    return 2;
  }
  std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  RegisterAllLuaExports();

  // Quit ends the script at once, wherever it is called from, as os.exit would.
  engine::Application::SetQuitHandler([](int exitCode) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitCode);
  });

  engine::World world;
  BuildBootScene(world);
  luahost::LuaEnvironment env;
  env.AddLoader(ScriptFolderLoader(file));
  lua_State* L = env.L();
  SetArgs(L, file, args);

  // An error that escapes a callback run by the frame loop ends the script, as an uncaught one would.
  std::optional<lua::Error> uncaught;
  engine::UncaughtErrorListener listener([&](const std::exception_ptr& error) {
    try {
      std::rethrow_exception(error);
    } catch (const lua::Error& e) {
      if (!uncaught) uncaught = e;
    } catch (const std::exception& e) {
      if (!uncaught) uncaught = lua::Error(e.what(), "");
    }
  });

  try {
    std::string chunkName = "@" + file;
    lua::LoadBuffer(L, source.data(), source.size(), chunkName.c_str());
    for (const std::string& a : args) lua_pushstring(L, a.c_str());
    lua::ProtectedCall(L, static_cast<int>(args.size()), 0);
    RealClock clock;
    while (!uncaught && !engine::Application::QuitRequested() && world.HasPendingWork()) {
      // While answers are awaited, sleep until a socket stirs (at most a millisecond) instead of spinning.
      engine::WebRequests::Of(world).WaitForActivity(std::chrono::milliseconds(1));
      world.Step(clock.NextFrame());
    }
  } catch (const lua::Error& error) {
    PrintLuaError(error);
    return 1;
  }
  std::fflush(stdout);
  if (uncaught) {
    PrintLuaError(*uncaught);
    return 1;
  }
  return engine::Application::QuitRequested() ? engine::Application::ExitCode() : 0;
}

}  // namespace host
