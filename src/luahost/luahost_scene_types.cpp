/*
 * Ties the type and field names used in scene files to C++ members, with the list records
 * registered ahead of the components that hold them; a name changed here no longer matches scenes
 * saved under the old one.
 */
#include "luahost/luahost_scene_types.h"

#include "engine/scene/scene_types.h"
#include "luahost/hot_reload_helper.h"
#include "luahost/lua_component.h"
#include "luahost/lua_manager.h"
#include "luahost/object_reference.h"
#include "luahost/reference_container.h"

void RegisterLuaHostSceneTypes(engine::SceneTypes& types) {
  types.RecordType<ObjectReference>("ObjectReference")
      .Field("name", &ObjectReference::name)
      .Field("value", &ObjectReference::value);
  types.RecordType<LuaComponent::String>("LuaComponent.String")
      .Field("name", &LuaComponent::String::name)
      .Field("value", &LuaComponent::String::value);
  types.ComponentType<LuaComponent>("LuaComponent")
      .Field("m_type", &LuaComponent::m_type)
      .Field("m_objectReference", &LuaComponent::m_objectReference)
      .Field("m_strings", &LuaComponent::m_strings);
  // Binds the list member itself, which Lua reaches only through the ObjReference getter.
  types.ComponentType<ReferenceContainer>("ReferenceContainer")
      .Field("IsNeedSetValueToLua", &ReferenceContainer::IsNeedSetValueToLua)
      .Field("m_objectReference", &ReferenceContainer::m_objectReference);
  // Initialized and runUpdatesWithoutGame are not scene fields, so they start from their C++
  // defaults.
  types.ComponentType<LuaManager>("LuaManager")
      .Field("dev", &LuaManager::dev)
      .Field("offline", &LuaManager::offline)
      .Field("disposeLuaEnvWhenDestroy", &LuaManager::disposeLuaEnvWhenDestroy);
  types.ComponentType<HotReloadHelper>("HotReloadHelper").Field("Code", &HotReloadHelper::Code);
}
