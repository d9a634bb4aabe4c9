#include "host/boot_scene.h"

#include "boot/boot_canvas.h"
#include "boot/boot_download.h"
#include "boot/init_view.h"
#include "engine/log.h"
#include "engine/world.h"
#include "luahost/lua_manager.h"
#include "net/http_client.h"

namespace host {

namespace {

// Stands where the code update would: the packaged code runs as it is.
class SkippedCodeUpdate final : public BootDownload {
 public:
  void ActiveDownload() override {
    engine::Log::Info("[CodeUpdater] skipped: the packaged code runs as it is");
    if (InitView* view = InitView::Instance()) view->EnterPreload();
  }
};

}  // namespace

BootScene BuildBootScene(engine::World& world) {
  engine::SceneObject& manager = world.CreateSceneObject("Lua Manager");
  engine::SceneObject& http = world.CreateSceneObject("Http Client");
  return BootScene{manager.AddComponent<LuaManager>(), http.AddComponent<Zerun::Net::HttpClient>()};
}

BootRoad BuildBootRoad(engine::World& world, const std::optional<CodeUpdater::CdnAddresses>& cdn) {
  InitView& view = boot::BuildBootCanvas(world);
  engine::SceneObject& manager = world.CreateSceneObject("Lua Manager");
  if (cdn) {
    manager.AddComponent<CodeUpdater>(*cdn);
  } else {
    manager.AddComponent<SkippedCodeUpdate>();
  }
  LuaManager& lua = manager.AddComponent<LuaManager>();
  engine::SceneObject& http = world.CreateSceneObject("Http Client");
  return BootRoad{view, lua, http.AddComponent<Zerun::Net::HttpClient>()};
}

}  // namespace host
