// zerun-host script: a Lua file in a host environment, waited on like a Node.js script.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>

#include "engine/platform/application.h"
#include "engine/platform/web_requests.h"
#include "engine/platform/web_sockets.h"
#include "engine/uncaught_error.h"
#include "engine/world.h"
#include "host/boot_scene.h"
#include "host/commands.h"
#include "host/host_exports.h"
#include "host/real_clock.h"
#include "lua/error.h"
#include "lua/protected_call.h"
#include "luahost/lua_environment.h"
#include "luahost/lua_manager.h"

namespace host {

namespace {

// The script could not be read: status 2, as for a missing file.
struct Unreadable {
  std::string reason;
};

void PrintLuaError(const lua::Error& error) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", error.Message().c_str());
  if (!error.Traceback().empty()) std::fprintf(stderr, "%s\n", error.Traceback().c_str());
}

std::string ReadScript(const std::string& file) {
  std::ostringstream text;
  if (file == "-") {
    text << std::cin.rdbuf();
    if (std::cin.bad()) throw Unreadable{"cannot read the script from standard input"};
    return text.str();
  }
  std::error_code error;
  if (std::filesystem::is_directory(file, error)) throw Unreadable{"cannot run " + file + ": it is a folder"};
  std::ifstream in(file, std::ios::binary);
  if (!in) throw Unreadable{"cannot read " + file + ": " + std::strerror(errno)};
  // A read error inside the stream surfaces as an exception of the stream buffer, whatever its mask.
  try {
    text << in.rdbuf();
  } catch (const std::exception& e) {
    throw Unreadable{"cannot read " + file + ": " + e.what()};
  }
  if (in.bad()) throw Unreadable{"cannot read " + file};
  return text.str();
}

// A first line "#!/usr/bin/env zerun-host script" lets a script run as a program, as the stand-alone
// interpreter allows; the line break stays, so line numbers still match the file's.
void SkipShebang(std::string& source) {
  if (source.starts_with("#")) source.erase(0, std::min(source.find('\n'), source.size()));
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

int RunLoadedScript(const ScriptOptions& options, std::string source) {
  SkipShebang(source);
  RegisterAllLuaExports();
  RegisterAllSceneTypes();

  // Quit ends the script at once, wherever it is called from, as os.exit would.
  engine::Application::SetQuitHandler([](int exitCode) {
    std::fflush(stdout);
    std::fflush(stderr);
    std::_Exit(exitCode);
  });

  engine::World world;
  BootScene scene = BuildBootScene(world);
  // The script is no game: there is no entry module and no frame function, but the updates it
  // registers run every frame, and keep the script alive until it unregisters them.
  scene.luaManager.runUpdatesWithoutGame = true;
  const engine::Ref<LuaManager> manager(&scene.luaManager);
  world.AddPendingWorkProbe([manager] {
    const LuaManager* current = manager.Get();
    return current != nullptr && current->UpdateCount() > 0;
  });

  luahost::LuaEnvironment env;
  // A script read from standard input has no folder: the working folder is never searched.
  if (options.file != "-") env.AddLoader(ScriptFolderLoader(options.file));
  lua_State* L = env.L();
  SetArgs(L, options.file, options.args);

  // An error that escapes a callback run by the frame loop ends the script, as an uncaught one would.
  // The engine's log has already printed it, with where it happened.
  bool uncaught = false;
  engine::UncaughtErrorListener listener([&](const std::exception_ptr&) { uncaught = true; });

  try {
    const std::string chunkName = options.file == "-" ? "=stdin" : "@" + options.file;
    lua::LoadBuffer(L, source.data(), source.size(), chunkName.c_str());
    for (const std::string& a : options.args) lua_pushstring(L, a.c_str());
    lua::ProtectedCall(L, static_cast<int>(options.args.size()), 0);
    RealClock clock;
    while (!uncaught && !engine::Application::QuitRequested() && world.HasPendingWork()) {
      // While answers are awaited, sleep until a socket stirs (at most a millisecond) instead of spinning.
      engine::WebRequests::Of(world).WaitForActivity(std::chrono::milliseconds(1));
      engine::WebSockets::Of(world).WaitForActivity(std::chrono::milliseconds(1));
      world.Step(clock.NextFrame());
    }
  } catch (const lua::Error& error) {
    PrintLuaError(error);
    return 1;
  }
  std::fflush(stdout);
  if (uncaught) return 1;
  return engine::Application::QuitRequested() ? engine::Application::ExitCode() : 0;
}

}  // namespace

int RunScript(const ScriptOptions& options) {
  std::string source;
  try {
    source = ReadScript(options.file);
  } catch (const Unreadable& unreadable) {
    std::fprintf(stderr, "zerun-host: %s\n", unreadable.reason.c_str());
    return 2;
  }
  try {
    return RunLoadedScript(options, std::move(source));
  } catch (const std::exception& error) {
    std::fflush(stdout);
    std::fprintf(stderr, "zerun-host: script %s: %s\n", options.file.c_str(), error.what());
    return 1;
  }
}

}  // namespace host
