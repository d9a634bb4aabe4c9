/*
 * Builds the boot scene from its JSON text in two phases, so that no component wakes in a
 * half-built scene. Staged creates the objects under an inactive holder, where the components are
 * looked up, the view's references checked and the channel set. Only then are roots moved out of
 * the holder, which wakes them. Whatever is still under the holder when Staged ends, after an
 * error or by choice, is destroyed without having been awake.
 */
#include "boot/boot_scene.h"

#include <fmt/format.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "boot/boot_download.h"
#include "boot/boot_scene_types.h"
#include "boot/game_core_config.h"
#include "boot/init_view.h"
#include "engine/scene/scene_error.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/scene_types.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui/ui_scene_types.h"
#include "engine/world.h"
#include "luahost/lua_manager.h"
#include "luahost/luahost_scene_types.h"
#include "net/http_client.h"
#include "net/net_scene_types.h"
#include "update/code_updater.h"
#include "update/update_scene_types.h"

namespace boot {

namespace {

// The file's objects in a world, made under an inactive holder so that none of them is awake yet.
class Staged {
 public:
  Staged(engine::World& world, std::string_view text, std::string fileName)
      : world_(world), text_(text), fileName_(std::move(fileName)) {
    // Parsing comes before the holder is created, so a malformed file throws with nothing in the
    // world to clean up.
    engine::SceneFile file = engine::SceneFile::Parse(text, fileName_, BootSceneTypes());
    // The holder is switched off while it is still empty; objects instantiated under an active one
    // could wake at once.
    holder_ = &world.CreateSceneObject("Boot Scene Loading");
    holder_->SetActive(false);
    try {
      roots_ = file.Instantiate(world, holder_);
    } catch (...) {
      // A constructor that throws gets no destructor call, so the holder and anything already
      // under it must be destroyed here.
      world.DestroyImmediate(*holder_);
      throw;
    }
  }
  Staged(const Staged&) = delete;
  Staged& operator=(const Staged&) = delete;
  // What was not taken out goes unawakened.
  ~Staged() { world_.DestroyImmediate(*holder_); }

  // The T on the root `name`; a root that is missing or lacks one is a SceneError.
  template <class T>
  T& Component(const char* name, const char* type) const {
    // The first root with this name decides: if it lacks the component, the search ends in an
    // error and does not try a later root of the same name.
    for (engine::SceneObject* root : roots_) {
      if (root->Name() != name) continue;
      if (T* found = root->GetComponent<T>()) return *found;
      throw engine::SceneError(fileName_, fmt::format("/objects/{} (object '{}')", RootIndex(name), name),
                               fmt::format("the boot scene's '{}' has no {}", name, type));
    }
    throw engine::SceneError(fileName_, "/objects",
                             fmt::format("the boot scene has no root object '{}'", name));
  }

  // A reference the view needs and the file does not give.
  void CheckReferences(const InitView& view) const {
    const char* missing = view.MissingReference();
    if (missing == nullptr) return;
    // The text is parsed a second time only to word the error, since the parsed SceneFile is not
    // kept after construction.
    const nlohmann::json document = nlohmann::json::parse(text_);  // well-formed: Parse has read it
    const auto& objects = document.at("objects");
    const std::size_t object = RootIndex(InitView::kSceneObjectName);
    const auto& entry = objects.at(object);
    std::size_t component = 0;
    const auto& components = entry.value("components", nlohmann::json::array());
    // Finds the InitView's position for the error path: with components Image, Button, InitView it
    // stops at 2.
    while (component < components.size() && components.at(component).value("type", "") != "InitView")
      ++component;
    const std::string id = entry.value("id", "");
    const std::string described = id.empty()
                                      ? fmt::format("object '{}'", InitView::kSceneObjectName)
                                      : fmt::format("object '{}' (id '{}')", InitView::kSceneObjectName, id);
    throw engine::SceneError(
        fileName_,
        fmt::format("/objects/{}/components/{}/fields ({}, InitView.{})", object, component, described,
                    missing),
        "the reference is missing; every reference of the boot view but healthAdviceGO must be set");
  }

  // Makes `root` a root of the world, which wakes it as an object that becomes active.
  static void TakeOut(engine::SceneObject& root) { root.GetTransform().SetParent(nullptr); }

  const std::vector<engine::SceneObject*>& Roots() const { return roots_; }

 private:
  // The index in the file of the root object `name`.
  std::size_t RootIndex(std::string_view name) const {
    // Counts all entries of the file, children included, so the result can differ from the
    // position in roots_. With Canvas at 0, a child at 1 and "Lua Manager" at 2, the latter gives
    // 2, though it is the second root. An unmatched name gives the number of objects.
    const nlohmann::json document = nlohmann::json::parse(text_);
    const auto& objects = document.at("objects");
    for (std::size_t i = 0; i < objects.size(); ++i) {
      if (!objects[i].contains("parent") && objects[i].value("name", "") == name) return i;
    }
    return objects.size();
  }

  engine::World& world_;
  // Only a view: the caller's text must outlive this object, because error reports parse it again.
  std::string_view text_;
  std::string fileName_;
  engine::SceneObject* holder_ = nullptr;
  std::vector<engine::SceneObject*> roots_;
};

// Must run before the view is taken out, since waking it starts the boot and the channel has to be
// set by then. An empty id leaves the view's channel untouched.
InitView& Prepare(const Staged& staged, const std::string& channelId) {
  InitView& view = staged.Component<InitView>(InitView::kSceneObjectName, "InitView");
  staged.CheckReferences(view);
  if (!channelId.empty()) view.SetChannelId(channelId);
  return view;
}

}  // namespace

const engine::SceneTypes& BootSceneTypes() {
  static engine::SceneTypes types;
  // A function-local static, so the registrations run once, on the first call, however often
  // scenes are loaded.
  static const bool declared = [] {
    types.Register(&engine::RegisterUiSceneTypes);
    types.Register(&RegisterLuaHostSceneTypes);
    types.Register(&RegisterBootSceneTypes);
    types.Register(&RegisterUpdateSceneTypes);
    types.Register(&RegisterNetSceneTypes);
    return true;
  }();
  static_cast<void>(declared);
  return types;
}

BootScene LoadBootScene(engine::World& world, std::string_view text, std::string fileName,
                        const std::string& channelId) {
  Staged staged(world, text, std::move(fileName));
  InitView& view = Prepare(staged, channelId);
  LuaManager& lua = staged.Component<LuaManager>(BootDownload::kSceneObjectName, "LuaManager");
  auto& updater = staged.Component<CodeUpdater>(BootDownload::kSceneObjectName, "CodeUpdater");
  auto& http =
      staged.Component<Zerun::Net::HttpClient>(Zerun::Net::HttpClient::kSceneObjectName, "HttpClient");
  // All lookups are done by now, so a missing component has already thrown while everything could
  // still be discarded.
  for (engine::SceneObject* root : staged.Roots()) Staged::TakeOut(*root);
  // The references point to objects the world holds. Staged's destructor then removes just the
  // emptied holder.
  return BootScene{view, lua.GetSceneObject(), updater, lua, http};
}

InitView& BuildBootCanvas(engine::World& world) {
  return BuildBootCanvas(world, GameCoreConfig::ChannelId());
}

InitView& BuildBootCanvas(engine::World& world, const std::string& channelId) {
  Staged staged(world, BootSceneText(), std::string(kBootSceneFileName));
  InitView& view = Prepare(staged, channelId);
  // Only the canvas leaves the holder; the file's other roots are destroyed with it when this
  // function returns.
  Staged::TakeOut(view.GetSceneObject());
  return view;
}

}  // namespace boot
