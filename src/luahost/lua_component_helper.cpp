/*
 * Attaches Lua components to scene objects from a Lua type table and finds them again. Adding
 * keeps a fixed order: deactivate the object, add and name the component, have the LuaManager make
 * the instance table, bind it, restore the active state. Lookup uses the same naming rule,
 * TypeNameOf, so a component not yet bound can still be matched.
 */
#include "luahost/lua_component_helper.h"

#include <stdexcept>

#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "lua/convert.h"
#include "luahost/lua_component.h"
#include "luahost/lua_manager.h"

std::string LuaComponentHelper::TypeNameOf(const lua::Table& luaType) {
  lua::Ref name = luaType.Get<lua::Ref>("_system_type");
  lua_State* L = luaType.State();
  // Only a real string counts as the name; otherwise the identity in decimal serves, so identity
  // 42 gives "42".
  return name.Type(L) == LUA_TSTRING ? name.As<std::string>(L) : std::to_string(luaType.Identity());
}

lua::Table LuaComponentHelper::AddLuaComponent(engine::SceneObject& gameObject, const lua::Table& luaType) {
  if (!luaType) {
    engine::Log::Error("AddLuaComponent 传入的 LuaTable 为 nil");
    return {};
  }
  LuaManager& manager = LuaManager::Required("LuaComponentHelper.AddLuaComponent");
  // Its active state comes back however the binding ends.
  struct Restore {
    engine::Ref<engine::SceneObject> object;
    bool active;
    ~Restore() {
      if (engine::SceneObject* alive = object.Get()) alive->SetActive(active);
    }
  } restore{engine::Ref<engine::SceneObject>(&gameObject), gameObject.ActiveSelf()};
  // On an active object the new component's Awake could run at once, and its Init would bind by
  // name before this table exists.
  gameObject.SetActive(false);
  std::string typeName = TypeNameOf(luaType);
  LuaComponent& component = gameObject.AddComponent<LuaComponent>();
  engine::Ref<LuaComponent> added(&component);
  component.SetType(std::move(typeName));
  try {
    lua::Table table = lua::Table::FromRef(manager.CreateLuaComponentByType(&gameObject, luaType.GetRef()));
    if (!table)
      throw std::runtime_error("LuaComponentHelper.AddLuaComponent: CreateLuaComponentByType gave no table");
    // Lua code has just run and may have destroyed the component; the caller then gets a nil
    // table.
    if (added) added->SetLuaTable(std::move(table));
  } catch (...) {
    // A half-made component goes before the object is active again, so nothing binds it by name.
    if (LuaComponent* failed = added.Get()) gameObject.GetWorld().DestroyImmediate(*failed);
    throw;
  }
  return added ? added->LuaTable().Clone() : lua::Table();
}

lua::Table LuaComponentHelper::GetLuaComponent(engine::SceneObject& gameObject, const lua::Table& luaType) {
  if (!luaType) {
    engine::Log::Error("GetLuaComponent 传入的 LuaTable 为 nil");
    return {};
  }
  const std::int32_t identity = luaType.Identity();
  for (LuaComponent* component : gameObject.GetComponents<LuaComponent>()) {
    // The hash is normally set at binding, so an unbound component is left to the name pass below,
    // where GetLuaTable binds it.
    if (component->MetaHash() == identity) return component->GetLuaTable();
  }
  const std::string typeName = TypeNameOf(luaType);
  for (LuaComponent* component : gameObject.GetComponents<LuaComponent>()) {
    if (component->m_type == typeName) return component->GetLuaTable();
  }
  return {};
}

LuaComponent* LuaComponentHelper::GetLuaComponentFromName(engine::SceneObject& gameObject,
                                                          const std::string& name) {
  for (LuaComponent* component : gameObject.GetComponents<LuaComponent>()) {
    // Returned as it is, first match first; unlike GetLuaComponent, this binds nothing.
    if (component->m_type == name) return component;
  }
  return nullptr;
}
