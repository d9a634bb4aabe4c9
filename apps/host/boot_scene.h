// The boot scene's well-known objects, built in code as a phone's first scene holds them.
#pragma once

#include <optional>

#include "update/code_updater.h"

class InitView;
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

// "Lua Manager" with LuaManager and "Http Client" with HttpClient, for a script.
BootScene BuildBootScene(engine::World& world);

struct BootRoad {
  InitView& view;
  LuaManager& luaManager;
  Zerun::Net::HttpClient& httpClient;
};

// A phone's first scene: "Canvas" with the boot view (whose creation starts the boot), "Lua Manager" with
// the code update and LuaManager, and "Http Client". With no CDN the update is skipped: the view hands
// over to the Lua host as soon as its start routine asks for the update.
BootRoad BuildBootRoad(engine::World& world, const std::optional<CodeUpdater::CdnAddresses>& cdn);

}  // namespace host
