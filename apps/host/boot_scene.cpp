#include "host/boot_scene.h"

#include "engine/world.h"
#include "luahost/lua_manager.h"
#include "net/http_client.h"

namespace host {

BootScene BuildBootScene(engine::World& world) {
  engine::SceneObject& manager = world.CreateSceneObject("Lua Manager");
  engine::SceneObject& http = world.CreateSceneObject("Http Client");
  return BootScene{manager.AddComponent<LuaManager>(), http.AddComponent<Zerun::Net::HttpClient>()};
}

}  // namespace host
