// The boot scene's well-known objects, built in code as a phone's first scene holds them.
#pragma once

class LuaManager;
namespace Zerun::Net {
class HttpClient;
}

namespace engine {
class World;
}

namespace host {

struct BootScene {
  LuaManager& luaManager;
  Zerun::Net::HttpClient& httpClient;
};

// "Lua Manager" with LuaManager and "Http Client" with HttpClient; the boot view's "Canvas" joins later.
BootScene BuildBootScene(engine::World& world);

}  // namespace host
