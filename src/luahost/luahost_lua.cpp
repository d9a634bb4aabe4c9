/*
 * Binds the Lua host's C++ types to the names Lua scripts use. RegisterLuaHostLua is the way in:
 * it binds the null test and the manager, then passes the same exports object on to
 * RegisterLuaComponents for the components, their records and the helper functions. Many entries
 * point straight at a C++ member. Lambdas stand in where an argument must be converted first, as
 * ValueOf does for SetValueForName, or where Lua is to get less than the C++ member offers.
 */
#include "luahost/luahost_lua.h"

#include <optional>
#include <string>

#include "engine/scene_object.h"
#include "lua/exports.h"
#include "lua/function.h"
#include "luahost/engine_object_extension.h"
#include "luahost/lua_component.h"
#include "luahost/lua_component_helper.h"
#include "luahost/lua_manager.h"
#include "luahost/object_reference.h"
#include "luahost/reference_container.h"

namespace {

// A Lua value as SetValueForName takes it: an engine object, a text, or anything else.
LuaComponent::Value ValueOf(const lua::Ref& value) {
  lua_State* L = value.State();
  // Tested before Inspect, which is handed this state. A reference with no state and one that
  // holds nil both give the empty value.
  if (L == nullptr || value.IsNil()) return {};
  return value.Inspect(L, [](lua_State* S, int idx) -> LuaComponent::Value {
    // Compares the exact type, because lua_isstring would accept numbers too: "5" becomes a text
    // here, the number 5 does not.
    if (lua_type(S, idx) == LUA_TSTRING) return std::string(lua_tostring(S, idx));
    if (lua::Convert<engine::Object*>::Is(S, idx)) {
      // A value can pass Is and still yield a null pointer; it then falls through to the empty
      // value, so the result never holds a null object.
      if (engine::Object* object = lua::Convert<engine::Object*>::Check(S, idx)) return object;
    }
    return {};
  });
}

void RegisterLuaComponents(lua::Exports& exports) {
  exports.Class<ObjectReference>("ObjectReference")
      .Constructor<>()
      .Field("name", &ObjectReference::name)
      .Field("value", &ObjectReference::value)
      .Method("Equals", &ObjectReference::Equals)
      .Method("IsNone", &ObjectReference::IsNone);
  exports.Class<LuaComponent::String>("LuaComponent.String")
      .Constructor<>()
      .Field("name", &LuaComponent::String::name)
      .Field("value", &LuaComponent::String::value);

  // The type property has a getter only, while m_type can be reached as a field and MetaHash has
  // both a getter and a setter. SetValueForName needs its lambda because the member takes a
  // LuaComponent::Value, not a Lua reference.
  exports.Class<LuaComponent, engine::Behaviour>("LuaComponent")
      .Field("m_type", &LuaComponent::m_type)
      .Property("type", &LuaComponent::type)
      .ListField("m_objectReference", &LuaComponent::m_objectReference)
      .ListField("m_strings", &LuaComponent::m_strings)
      .Property("MetaHash", &LuaComponent::MetaHash, &LuaComponent::SetMetaHash)
      .Method("Init", &LuaComponent::Init)
      .Method("GetLuaTable", &LuaComponent::GetLuaTable)
      .Method("SetLuaTable", &LuaComponent::SetLuaTable)
      .Method("SetType", &LuaComponent::SetType)
      .Method("SetStrings", &LuaComponent::SetStrings)
      .Method("SetValueForName", [](LuaComponent& component, const std::string& name,
                                    lua::Ref value) { component.SetValueForName(name, ValueOf(value)); })
      .Method("GetObject",
              [](const LuaComponent& component, const std::string& key) { return component.GetObject(key); })
      .Method("Call", &LuaComponent::Call)
      .Method("UIDestroy", &LuaComponent::UIDestroy)
      .Method("LuaDispose", &LuaComponent::LuaDispose)
      .Method("LuaUpdate", &LuaComponent::LuaUpdate)
      .Method("RemoveString", &LuaComponent::RemoveString)
      .Method("PrintAll", &LuaComponent::PrintAll);

  // ObjReference has a getter and no setter. AddObjectReference, ClearNone and PrintAll just
  // return true and change nothing, so a script cannot extend the list through them.
  exports.Class<ReferenceContainer, engine::Behaviour>("ReferenceContainer")
      .Field("IsNeedSetValueToLua", &ReferenceContainer::IsNeedSetValueToLua)
      .Property("ObjReference", &ReferenceContainer::ObjReference)
      .Method("Init", &ReferenceContainer::Init)
      .Method("GetObjRefByName", &ReferenceContainer::GetObjRefByName)
      .Method("ClearReference", &ReferenceContainer::ClearReference)
      .Method("AddObjectReference", &ReferenceContainer::AddObjectReference)
      .Method("ClearNone", &ReferenceContainer::ClearNone)
      .Method("PrintAll", &ReferenceContainer::PrintAll);

  // The helper's operations, and the same as operations of scene objects.
  exports.StaticClass("LuaComponentHelper")
      .Static("AddLuaComponent", &LuaComponentHelper::AddLuaComponent)
      .Static("GetLuaComponent", &LuaComponentHelper::GetLuaComponent);
  // Bound as methods, the same functions take the scene object as their first argument, so
  // go:GetLuaComponent(x) does what LuaComponentHelper.GetLuaComponent(go, x) does.
  exports.Class<engine::SceneObject, engine::Object>("SceneObject")
      .Method("AddLuaComponent", &LuaComponentHelper::AddLuaComponent)
      .Method("GetLuaComponent", &LuaComponentHelper::GetLuaComponent);
}

}  // namespace

void RegisterLuaHostLua(lua::Exports& exports) {
  exports.StaticClass("EngineObjectExtension").Static("IsNull", &EngineObjectExtension::IsNull);

  // Instance is looked up at each read, so Lua follows a change of manager. Initialized is a plain
  // public member in C++ but has only a getter here. LuaEnvironment answers whether an environment
  // exists, as a boolean, and never hands out the pointer.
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

  RegisterLuaComponents(exports);
}
