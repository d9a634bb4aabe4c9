// A Lua host whose entry module defines component classes that record their lifecycle, and scene files
// made from inline JSON.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/scene_file.h"
#include "lua_host_fixture.h"

namespace luahost_test {

class LuaComponentTest : public LuaHostTest {
 protected:
  // Timelines read better without fixed steps.
  LuaComponentTest() { world.Time().SetFixedDeltaTime(1000.0f); }

  // class(name, fields) makes a class whose hooks record "<object name> <hook>" into `calls` unless the
  // fields give them; CreateLuaComponentByName makes an instance of the class of that name, remembered
  // in instances[object name]; CreateLuaComponentByType one of the class given.
  static std::string Classes(const std::string& extra = "") {
    return RecordingEntry(R"(
      _G.record = record  -- for the tests' own chunks
      classes, instances = {}, {}
      function class(name, fields)
        local c = fields or {}
        c.__index = c
        if c.__meta == nil then c.__meta = c end
        for _, hook in ipairs({"Awake", "Start", "OnEnable", "OnDisable", "OnDestroy", "OnUIDestroy"}) do
          if c[hook] == nil then c[hook] = function(self) record(self.gameObject.name, hook) end end
        end
        classes[name] = c
        return c
      end
      function CreateLuaComponentByName(go, name)
        record("create", name)
        local instance = setmetatable({gameObject = go}, classes[name] or error("no class " .. name))
        instances[go.name] = instance
        return instance
      end
      function CreateLuaComponentByType(go, c)
        record("create by type")
        local instance = setmetatable({gameObject = go}, c)
        instances[go.name] = instance
        return instance
      end
    )" + extra);
  }

  std::vector<engine::SceneObject*> Load(const std::string& json) {
    return engine::SceneFile::Parse(json, "test.scene.json").Instantiate(world);
  }

  void ClearCalls() { lua::DoString(L(), "calls = {}"); }
  // The calls since the last look.
  std::string TakeCalls() {
    std::string calls = Calls();
    ClearCalls();
    return calls;
  }
};

}  // namespace luahost_test
