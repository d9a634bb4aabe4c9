#include "host/boot_scene.h"

#include "engine/world.h"
#include "luahost/lua_manager.h"

namespace host {

BootScene BuildBootScene(engine::World& world) {
  engine::SceneObject& manager = world.CreateSceneObject("Lua Manager");
  return BootScene{manager.AddComponent<LuaManager>()};
}

}  // namespace host
