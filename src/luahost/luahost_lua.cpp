#include "luahost/luahost_lua.h"

#include "lua/exports.h"
#include "lua/function.h"
#include "luahost/engine_object_extension.h"
#include "luahost/lua_manager.h"

void RegisterLuaHostLua(lua::Exports& exports) {
  exports.StaticClass("EngineObjectExtension").Static("IsNull", &EngineObjectExtension::IsNull);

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
      .Method("UnregisterUpdate", &LuaManager::UnregisterUpdate)
      .Method("CreateLuaComponentByName", &LuaManager::CreateLuaComponentByName)
      .Method("CreateLuaComponentByType", &LuaManager::CreateLuaComponentByType)
      .Method("HostCallLuaMethod", &LuaManager::HostCallLuaMethod)
      .Method("GetMemory", &LuaManager::GetMemory)
      .Method("OnApplicationPause", &LuaManager::OnApplicationPause)
      .Method("OnApplicationFocus", &LuaManager::OnApplicationFocus);
}
