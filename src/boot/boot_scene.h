// The boot scene: a phone's first scene, read from the scene file built into the program.
#pragma once

#include <string>
#include <string_view>

#include "boot/init_view.h"

class CodeUpdater;
class LuaManager;
namespace Zerun::Net {
class HttpClient;
}

namespace engine {
class SceneObject;
class SceneTypes;
class World;
}  // namespace engine

namespace boot {

// The name the boot scene file goes by in errors; its source is src/boot/scenes/Boot.scene.json.
inline constexpr std::string_view kBootSceneFileName = "Boot.scene.json";

// The boot scene file, as the build embedded it.
std::string_view BootSceneText();

// The types a boot scene names: the UI's, the Lua host's, the boot view's, the code update's and the
// HTTP client's.
const engine::SceneTypes& BootSceneTypes();

struct BootScene {
  InitView& view;                      // on "Canvas"
  engine::SceneObject& luaManager;     // "Lua Manager"
  CodeUpdater& updater;                // on "Lua Manager", with the edition's CDN addresses
  LuaManager& lua;                     // on "Lua Manager"
  Zerun::Net::HttpClient& httpClient;  // on "Http Client"
};

// Makes the boot scene of `text` in `world`: "Canvas" with the boot view and its objects, "Lua Manager"
// and "Http Client". Everything is made and checked before any of it is awake: a fault of the file, a
// root that is missing or lacks its component, and a reference of the view that is missing are a
// engine::SceneError naming the file, the object and the field, and nothing of the scene stays. Then
// the roots become active in the file's order, and the view's creation starts the boot. Without a
// channel, the build's.
BootScene LoadBootScene(engine::World& world, std::string_view text = BootSceneText(),
                        std::string fileName = std::string(kBootSceneFileName),
                        const std::string& channelId = {});

// The boot scene's "Canvas" alone, with its boot view, for tests that put their own code update,
// Lua manager and HTTP client beside it.
InitView& BuildBootCanvas(engine::World& world);
InitView& BuildBootCanvas(engine::World& world, const std::string& channelId);

}  // namespace boot
