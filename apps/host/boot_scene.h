// The boot scene's well-known objects, built in code as a phone's first scene holds them.
#pragma once

class LuaManager;

namespace engine {
class World;
}

namespace host {

struct BootScene {
  LuaManager& luaManager;
};

// "Lua Manager" with LuaManager; the subsystems' own objects join here as they arrive.
BootScene BuildBootScene(engine::World& world);

}  // namespace host
