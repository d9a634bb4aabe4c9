#include "luahost/luahost_lua.h"

#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/world.h"
#include "lua/exports.h"
#include "lua/function.h"
#include "lua/table.h"
#include "luahost/engine_object_extension.h"
#include "luahost/lua_manager.h"

namespace {

void RegisterEngine(lua::Exports& exports) {
  exports.StaticClass("Application")
      .Static("Quit", [](std::optional<int> code) { engine::Application::Quit(code.value_or(0)); })
      .StaticProperty("persistentDataPath", [] { return engine::Application::PersistentDataPath(); })
      .StaticProperty("streamingAssetsPath", [] { return engine::Application::StreamingAssetsPath(); })
      .StaticProperty("dataPath", [] { return engine::Application::DataPath(); })
      .StaticProperty("isMobilePlatform", [] { return engine::Application::IsMobilePlatform(); });

  exports.StaticClass("Time")
      .StaticProperty("deltaTime", [] { return engine::Time::DeltaTime(); })
      .StaticProperty("unscaledDeltaTime", [] { return engine::Time::UnscaledDeltaTime(); })
      .StaticProperty("time", [] { return engine::Time::CurrentTime(); })
      .StaticProperty("realtimeSinceStartup", [] { return engine::Time::RealtimeSinceStartup(); })
      .StaticProperty("frameCount", [] { return engine::Time::FrameCount(); })
      .StaticProperty(
          "timeScale", [] { return engine::Time::TimeScale(); },
          [](float scale) { engine::Time::SetTimeScale(scale); });

  exports.StaticClass("Debug")
      .Static("Log", [](const std::string& line) { engine::Log::Info(line); })
      .Static("LogWarning", [](const std::string& line) { engine::Log::Warning(line); })
      .Static("LogError", [](const std::string& line) { engine::Log::Error(line); });

  exports.Class<engine::Object>("Object")
      .Property(
          "name", [](const engine::Object& o) { return o.Name(); },
          [](engine::Object& o, std::string name) { o.SetName(std::move(name)); })
      .Method("GetInstanceID", [](const engine::Object& o) { return static_cast<lua_Integer>(o.Id()); });

  exports.Class<engine::SceneObject, engine::Object>("SceneObject")
      .Static("New",
              [](std::optional<std::string> name) {
                return &engine::World::Current().CreateSceneObject(name.value_or("New Scene Object"));
              })
      .Static("Find", [](const std::string& name) { return engine::World::Current().Find(name); })
      .Static("Destroy",
              [](engine::Object* object) {
                if (object != nullptr) engine::World::Current().Destroy(*object);
              })
      .Method("SetActive", &engine::SceneObject::SetActive)
      .Property("activeSelf", [](const engine::SceneObject& o) { return o.ActiveSelf(); })
      .Property("activeInHierarchy", [](const engine::SceneObject& o) { return o.ActiveInHierarchy(); })
      .Property("transform", [](const engine::SceneObject& o) { return &o.GetTransform(); });

  exports.Class<engine::Component, engine::Object>("Component")
      .Property("gameObject", [](const engine::Component& c) { return &c.GetSceneObject(); })
      .Property("transform", [](const engine::Component& c) { return &c.GetTransform(); });

  exports.Class<engine::Transform, engine::Component>("Transform")
      .Property("childCount", [](const engine::Transform& t) { return static_cast<int>(t.ChildCount()); })
      .Method("SetParent", [](engine::Transform& t, engine::Transform* parent) { t.SetParent(parent); });

  exports.Class<engine::Behaviour, engine::Component>("Behaviour")
      .Property(
          "enabled", [](const engine::Behaviour& b) { return b.Enabled(); },
          [](engine::Behaviour& b, bool enabled) { b.SetEnabled(enabled); });
}

}  // namespace

void RegisterLuaHostLua(lua::Exports& exports) {
  RegisterEngine(exports);

  exports.StaticClass("EngineObjectExtension").Static("IsNull", [](engine::Object* o) {
    return EngineObjectExtension::IsNull(engine::Ref<engine::Object>(o));
  });

  exports.Class<LuaManager, engine::Behaviour>("LuaManager")
      .StaticProperty("Instance", [] { return LuaManager::Instance.Get(); })
      .Property("Initialized", [](const LuaManager& m) { return m.Initialized; })
      .Property("LuaEnvironment", [](const LuaManager& m) { return m.LuaEnvironment() != nullptr; })
      .Field("disposeLuaEnvWhenDestroy", &LuaManager::disposeLuaEnvWhenDestroy)
      .Field("dev", &LuaManager::dev)
      .Field("offline", &LuaManager::offline)
      .Method("Initialize", &LuaManager::Initialize)
      .Method("Restart", &LuaManager::Restart)
      .Method("RegisterUpdate", &LuaManager::RegisterUpdate)
      .Method("UnregisterUpdate",
              [](LuaManager& m, const LuaManager::UpdateAction& update) { m.UnregisterUpdate(update); })
      .Method("CreateLuaComponentByName", &LuaManager::CreateLuaComponentByName)
      .Method("CreateLuaComponentByType", [](LuaManager& m, engine::SceneObject* go,
                                             lua::Ref type) { return m.CreateLuaComponentByType(go, type); })
      .Method("HostCallLuaMethod", &LuaManager::HostCallLuaMethod)
      .Method("GetMemory", &LuaManager::GetMemory)
      .Method("OnApplicationPause", &LuaManager::OnApplicationPause)
      .Method("OnApplicationFocus", &LuaManager::OnApplicationFocus);
}
