// LuaComponentHelper: Lua components added and found by their Lua class, as operations of scene objects.
#pragma once

#include <string>

#include "lua/table.h"

namespace engine {
class SceneObject;
}
class LuaComponent;

class LuaComponentHelper {
 public:
  LuaComponentHelper() = delete;

  // Adds a LuaComponent bound at once to the table "CreateLuaComponentByType" makes for the class, and
  // answers that table. The object is inactive meanwhile, so "Awake" runs (once its state is back, if
  // that is active) with the table already bound. Its type name is the class's "_system_type", or the
  // class table's identity in decimal.
  static lua::Table AddLuaComponent(engine::SceneObject& gameObject, const lua::Table& luaType);
  // The table of the object's first LuaComponent whose instance table's "__meta" is the class, or else
  // whose type name is the class's; nil when there is none.
  static lua::Table GetLuaComponent(engine::SceneObject& gameObject, const lua::Table& luaType);
  // The first LuaComponent of the object with that type name, or null.
  static LuaComponent* GetLuaComponentFromName(engine::SceneObject& gameObject, const std::string& name);

  // The type name a component added for the class gets.
  static std::string TypeNameOf(const lua::Table& luaType);
};
