#include "host/boot_scene.h"

#include "boot/boot_download.h"
#include "boot/boot_scene.h"
#include "boot/init_view.h"
#include "engine/log.h"
#include "engine/scene_object.h"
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
  boot::BootScene scene = boot::LoadBootScene(world);
  // The file's update knows the edition's CDN; the command line may name another, or none. Nothing has
  // asked for the update yet: the view's start routine does so on a later frame.
  if (cdn) {
    scene.updater.SetCdnAddresses(*cdn);
  } else {
    world.DestroyImmediate(scene.updater);
    scene.luaManager.AddComponent<SkippedCodeUpdate>();
  }
  return BootRoad{scene.view, scene.lua, scene.httpClient};
}

}  // namespace host
