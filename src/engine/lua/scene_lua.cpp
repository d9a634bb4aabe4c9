/*
 * Exports scene objects, components, transforms and scene files to Lua. Functions that need a
 * world look up the current one at each call, not at registration. Type arguments from Lua go
 * through TypeNameOf, which turns a string or class table into a name; GetComponent then matches
 * components by the exported class's instance test, while AddComponent hands the name to the scene
 * types. Scene files go through a per-world service that keeps parsed files and, for Load but not
 * for Instantiate, calls the listener.
 */
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/bytes.h"
#include "engine/component.h"
#include "engine/lua/engine_lua_parts.h"
#include "engine/platform/packaged_assets.h"
#include "engine/scene/scene.h"
#include "engine/scene/scene_file.h"
#include "engine/scene/scene_types.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "lua/exports.h"
#include "lua/function.h"
#include "lua/stack_guard.h"

namespace {

// The scene files of the packaged assets a world has read, by path: a template made again and again is
// read and checked once. Loads of whole scenes are numbered and told to the world's "sceneLoaded"
// listener.
class SceneFiles {
 public:
  using LoadedListener = lua::Function<void(engine::Scene, int)>;

  // Empty until Lua assigns one, and Load then skips the call. A new assignment replaces the old
  // listener, so a world has one at a time.
  LoadedListener sceneLoaded;

  // The listener runs before the roots are returned, so it sees the new objects before the caller
  // does. If reading, parsing or instantiating throws, neither the listener nor the load counter
  // is touched.
  std::vector<engine::SceneObject*> Load(engine::World& world, const std::string& path) {
    std::vector<engine::SceneObject*> roots = Get(path).Instantiate(world);
    if (sceneLoaded) {
      // A copy: the listener may replace itself.
      const LoadedListener listener = sceneLoaded;
      // The counter is raised before use, so the first load told to a listener is number 1. Loads
      // made while no listener is set take no number.
      listener(engine::Scene(path, ++loads_, roots), static_cast<int>(engine::LoadSceneMode::Additive));
    }
    return roots;
  }

  // The reference stays valid while other paths are added, because std::map does not move its
  // entries. Paths are compared as written, so two spellings of one file are parsed separately. A
  // read or parse that throws stores nothing, and the next call tries again.
  const engine::SceneFile& Get(const std::string& path) {
    auto found = files_.find(path);
    if (found != files_.end()) return found->second;
    // Held in a local because the text below is a view that owns nothing: the bytes have to live
    // until Parse has returned.
    engine::Bytes bytes = engine::PackagedAssets::Instance().ReadAll(path);
    std::string_view text = engine::TextOf(bytes);
    return files_.emplace(path, engine::SceneFile::Parse(text, path)).first->second;
  }

 private:
  // Entries are not removed or replaced, so a file that changes later is not read again by this
  // world's service.
  std::map<std::string, engine::SceneFile> files_;
  int loads_ = 0;
};

// A component type as Lua names it: the name of an exported class, or its class table (Host.Text).
std::string TypeNameOf(lua_State* L, const lua::Ref& type, const char* operation) {
  lua::StackGuard guard(L);
  type.Push(L);
  std::string name;
  // The exact type is tested because lua_isstring would let a number through as well.
  if (lua_type(L, -1) == LUA_TSTRING) {
    name = lua_tostring(L, -1);
  } else if (lua_type(L, -1) == LUA_TTABLE && luaL_getmetafield(L, -1, "__name") == LUA_TSTRING) {
    // Copied before the pop, since the pointer from lua_tostring is good only while the string is
    // on the stack.
    name = lua_tostring(L, -1);
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  // Catches an empty string as well as a value of the wrong type; the operation in front tells the
  // script which call failed.
  if (name.empty())
    throw std::invalid_argument(std::string(operation) + ": a type name or an exported class expected");
  return name;
}

// Returns the first component, in the order the object lists them, that passes the named class's
// instance test, or nullptr when none does. An unknown class throws instead, so a misspelt name is
// not mistaken for a missing component.
engine::Component* GetComponent(const engine::SceneObject& object, lua_State* L, const lua::Ref& type) {
  std::string name = TypeNameOf(L, type, "GetComponent");
  const lua::detail::ClassInfo* cls = lua::InstalledClass(L, name);
  if (cls == nullptr || cls->isInstance == nullptr) {
    throw std::invalid_argument("GetComponent: '" + name + "' is no exported component type");
  }
  for (engine::Component* component : object.GetComponents<engine::Component>()) {
    if (cls->isInstance(component)) return component;
  }
  return nullptr;
}

}  // namespace

void engine_lua::RegisterSceneLua(lua::Exports& exports) {
  using engine::Component;
  using engine::SceneObject;
  using engine::Transform;

  exports.Class<SceneObject, engine::Object>("SceneObject")
      .Static("New",
              [](std::optional<std::string> name) {
                // Only an absent name gets the default; an empty string from Lua is passed on as
                // it is.
                return &engine::World::Current().CreateSceneObject(name.value_or("New Scene Object"));
              })
      .Static("Find", [](const std::string& name) { return engine::World::Current().Find(name); })
      .Static("Destroy",
              [](engine::Object* object) {
                // A null object is ignored. The parameter is the common base Object, so components
                // are accepted as well as scene objects.
                if (object != nullptr) engine::World::Current().Destroy(*object);
              })
      .Method("SetActive", &SceneObject::SetActive)
      .Property("activeSelf", &SceneObject::ActiveSelf)
      .Property("activeInHierarchy", &SceneObject::ActiveInHierarchy)
      .Property("transform", &SceneObject::GetTransform)
      .Property("layer", &SceneObject::Layer, &SceneObject::SetLayer)
      .Method("GetComponent", &GetComponent)
      // Any type that scene files may name.
      .Method("AddComponent", [](SceneObject& object, lua_State* L, const lua::Ref& type) {
        // The name is looked up among the scene types and not among the exported classes, so
        // AddComponent and GetComponent need not accept the same names.
        return &engine::SceneTypes::Default().Add(object, TypeNameOf(L, type, "AddComponent"));
      });

  exports.Class<Component, engine::Object>("Component")
      .Property("gameObject", &Component::GetSceneObject)
      .Property("transform", &Component::GetTransform)
      .Method("GetComponent", [](const Component& component, lua_State* L, const lua::Ref& type) {
        // Searches the owning object, so a component gives the same answer as its object would.
        return GetComponent(component.GetSceneObject(), L, type);
      });

  exports.Class<Transform, Component>("Transform")
      .Property("parent", [](const Transform& t) { return t.Parent(); })
      .Property("childCount", &Transform::ChildCount)
      // The world position stays unless Lua says otherwise.
      .Method("SetParent",
              [](Transform& t, Transform* parent, std::optional<bool> worldPositionStays) {
                t.SetParent(parent, worldPositionStays.value_or(true));
              },
              {"parent", "worldPositionStays"})
      .Method("GetChild", &Transform::GetChild)
      .Method("Find", &Transform::Find)
      .Method("GetSiblingIndex", &Transform::SiblingIndex)
      .Method("SetSiblingIndex", &Transform::SetSiblingIndex)
      .Property("localPosition", &Transform::LocalPosition, &Transform::SetLocalPosition)
      .Property("position", &Transform::Position, &Transform::SetPosition)
      .Property("localScale", &Transform::LocalScale, &Transform::SetLocalScale)
      .Property("lossyScale", &Transform::LossyScale)
      .Property("localEulerAngles", &Transform::LocalEulerAngles, &Transform::SetLocalEulerAngles)
      .Property("eulerAngles", &Transform::EulerAngles, &Transform::SetEulerAngles);

  exports.Class<engine::Scene>("Scene")
      .Property("name", &engine::Scene::Name)
      .Property("path", &engine::Scene::Path)
      .Property("handle", &engine::Scene::Handle)
      .Property("isLoaded", &engine::Scene::IsLoaded)
      .Property("rootCount", &engine::Scene::RootCount)
      .Method("GetRootGameObjects", &engine::Scene::GetRootGameObjects);
  exports.StaticClass("LoadSceneMode")
      .StaticProperty("Single", [] { return engine::LoadSceneMode::Single; })
      .StaticProperty("Additive", [] { return engine::LoadSceneMode::Additive; });

  // Scene files of the packaged assets: Load makes a file's objects beside the others, answers its roots
  // and calls sceneLoaded (scene, mode) when Lua has set it; Instantiate makes a template's objects under a
  // parent and answers its first root.
  auto files = [] { return &engine::World::Current().Service<SceneFiles>(); };
  // The closures fetch the service at each call, so sceneLoaded is read from and written to the
  // world current at that moment. A listener set in one world is not carried over to another.
  exports.StaticClass("SceneFile")
      .Static("Load",
              [](const std::string& path) {
                engine::World& world = engine::World::Current();
                return world.Service<SceneFiles>().Load(world, path);
              })
      .StaticProperty(
          "sceneLoaded", [files] { return files()->sceneLoaded; },
          [files](SceneFiles::LoadedListener listener) { files()->sceneLoaded = std::move(listener); })
      .Static("Instantiate", [](const std::string& path, Transform* parent) {
        engine::World& world = engine::World::Current();
        // Uses Load's cache but not Load itself, so no listener is called and no load number is
        // taken. Every root in the file is made under the parent, though only the first is
        // returned; a file without roots gives nullptr.
        std::vector<SceneObject*> roots = world.Service<SceneFiles>().Get(path).Instantiate(
            world, parent ? &parent->GetSceneObject() : nullptr);
        return roots.empty() ? nullptr : roots.front();
      });
}
