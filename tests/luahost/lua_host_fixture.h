// A world with a "Lua Manager", a packaged assets folder with a core archive made from inline Lua
// sources, and a writable data folder for downloaded code.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "engine/lua/engine_lua.h"
#include "engine/platform/application.h"
#include "engine/scene/scene_types.h"
#include "engine/ui/ui_scene_types.h"
#include "engine/world.h"
#include "lua/exports.h"
#include "lua/protected_call.h"
#include "luahost/core_archive_loader.h"
#include "luahost/events/events_lua.h"
#include "luahost/events/events_scene_types.h"
#include "luahost/lua_manager.h"
#include "luahost/luahost_lua.h"
#include "luahost/luahost_scene_types.h"
#include "publish/publisher.h"
#include "storage/crypt.h"
#include "storage/file_system.h"
#include "support/temp_dir.h"

namespace luahost_test {

namespace fs = std::filesystem;

class LuaHostTest : public ::testing::Test {
 protected:
  LuaHostTest() {
    static bool registered = false;
    if (!registered) {
      lua::HostExports().Register(&RegisterEngineLua);
      lua::HostExports().Register(&RegisterLuaHostLua);
      lua::HostExports().Register(&RegisterLuaHostEventsLua);
      engine::SceneTypes::Default().Register(&engine::RegisterUiSceneTypes);
      engine::SceneTypes::Default().Register(&RegisterLuaHostSceneTypes);
      engine::SceneTypes::Default().Register(&RegisterLuaHostEventsSceneTypes);
      registered = true;
    }
    engine::AppConfig config;
    config.dataPath = dir.Path() / "data" / "files";
    config.packagedAssetsPath = dir.Path() / "assets";
    config.settingsPath = dir.Path() / "data" / "settings" / "settings.db";
    config.applicationDataPath = dir.Path() / "data";
    fs::create_directories(config.dataPath);
    fs::create_directories(config.packagedAssetsPath);
    engine::Application::Configure(config);
    manager = &world.CreateSceneObject("Lua Manager").AddComponent<LuaManager>();
  }

  // Modules of the core archive, by module name; Publish() writes the archive.
  void Packaged(const std::string& module, const std::string& source) { packaged_[module] = source; }
  void Publish() {
    fs::path sources = dir.Path() / "lua";
    for (const auto& [name, source] : packaged_) {
      std::string path = name;
      for (char& c : path) {
        if (c == '.') c = '/';
      }
      fs::path file = sources / (path + ".lua");
      fs::create_directories(file.parent_path());
      std::ofstream(file, std::ios::binary) << source;
    }
    publish::WritePackagedAssets(publish::CollectModules(sources), dir.Path() / "assets");
  }

  // A code file as the code update stores it: scrambled, under `folder` + the name digest of `key`.
  void Downloaded(const std::string& folder, const std::string& key, const std::string& source) {
    fs::path file = fs::path(engine::Application::DataPath()) / folder / Crypt::CryptSHA256String(key);
    fs::create_directories(file.parent_path());
    FileSystem::WriteAllBytes(file.string(), Crypt::CryptBytes(engine::Bytes(source.begin(), source.end())));
  }

  // An entry module that records every frame function call into the global `calls`.
  static std::string RecordingEntry(const std::string& extra = "") {
    return R"(
      calls = {}
      local function record(...) calls[#calls + 1] = table.concat({...}, " ") end
      function LuaUpdate(dt) record("update", dt) end
      function LuaFixedUpdate() record("fixed") end
      function LuaLateUpdate() record("late") end
      function LuaDestroy() record("destroy") end
      function LuaOnApplicationFocus(f) record("focus", tostring(f)) end
      function LuaOnApplicationPause(p) record("pause", tostring(p)) end
      function CreateLuaComponentByName(go, name) return { typeName = name } end
      function CreateLuaComponentByType(go, class) return { class = class } end
    )" + extra;
  }

  void Start(const std::string& entry) {
    Packaged("Application.init", entry);
    Publish();
    manager->Initialize();
  }

  lua_State* L() const { return manager->LuaEnvironment()->L(); }

  // Runs Lua code in the manager's environment (or in L) and returns its result as text.
  std::string Eval(const std::string& expression) { return Eval(L(), expression); }
  static std::string Eval(lua_State* L, const std::string& expression) {
    lua::DoString(L, "return tostring(" + expression + ")", "=eval", 1);
    std::string text = lua_tostring(L, -1);
    lua_pop(L, 1);
    return text;
  }

  std::string Calls() { return Eval("table.concat(calls, ', ')"); }

  test_support::TempDir dir;
  engine::World world;
  LuaManager* manager = nullptr;

 private:
  std::map<std::string, std::string> packaged_;
};

}  // namespace luahost_test
