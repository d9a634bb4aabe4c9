// The boot scene's well-known objects: a script's, built in code, and the runner's, from the boot scene file.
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

// A phone's first scene, from the boot scene file (boot/boot_scene.h): "Canvas" with the boot view (whose
// creation starts the boot), "Lua Manager" with the code update and LuaManager, and "Http Client". The
// update runs against `cdn`; with none it is skipped: the view hands over to the Lua host as soon as its
// start routine asks for the update. A faulty file is an engine::SceneError.
BootRoad BuildBootRoad(engine::World& world, const std::optional<CodeUpdater::CdnAddresses>& cdn);

}  // namespace host
