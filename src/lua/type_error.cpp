/*
 * Builds the texts of conversion errors: TypeNameAt names the value found on the stack, and
 * Expected sets that name against the wanted one.
 */
#include "lua/type_error.h"

#include <fmt/format.h>

namespace lua {

ArgError::ArgError(int arg, const std::string& detail)
    : TypeError(fmt::format("bad argument #{} ({})", arg, detail)), arg_(arg), detail_(detail) {}

DestroyedError::DestroyedError(std::string_view typeName)
    : std::runtime_error(fmt::format("object of type {} is destroyed", typeName)) {}

std::string TypeNameAt(lua_State* L, int idx) {
  int type = lua_type(L, idx);
  if (type == LUA_TNONE) return "no value";
  if (type == LUA_TUSERDATA && lua_getmetatable(L, idx)) {
    // __name of our metatables is the exported type name.
    std::string name;
    lua_pushliteral(L, "__name");
    // The type test comes first because lua_tostring gives null for a table or nil, which
    // std::string cannot take; an empty name falls through to "userdata".
    if (lua_rawget(L, -2) == LUA_TSTRING) name = lua_tostring(L, -1);
    lua_pop(L, 2);
    if (!name.empty()) return name;
  }
  return lua_typename(L, type);
}

std::string Expected(lua_State* L, int idx, std::string_view expected) {
  return fmt::format("{} expected, got {}", expected, TypeNameAt(L, idx));
}

}  // namespace lua
