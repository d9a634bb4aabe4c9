// Reading a Lua value held as a lua::Ref: its kind, and the value as a C++ type, for the bindings whose
// arguments come in more than one shape.
#pragma once

#include <lua.hpp>

#include "lua/convert.h"
#include "lua/ref.h"
#include "lua/stack_guard.h"

namespace presentation_detail {

// lua_type of the value: LUA_TNUMBER, LUA_TSTRING, ...
inline int HeldType(lua_State* L, const lua::Ref& value) {
  lua::StackGuard guard(L);
  value.Push(L);
  const int type = lua_type(L, -1);
  lua_pop(L, 1);
  return type;
}

inline bool HeldInteger(lua_State* L, const lua::Ref& value) {
  lua::StackGuard guard(L);
  value.Push(L);
  const bool integer = lua_isinteger(L, -1) != 0;
  lua_pop(L, 1);
  return integer;
}

// The value as a T; lua::Convert<T>::Check's error when it is not one.
template <class T>
T HeldAs(lua_State* L, const lua::Ref& value) {
  lua::StackGuard guard(L);
  value.Push(L);
  struct Pop {
    lua_State* L;
    ~Pop() { lua_pop(L, 1); }
  } pop{L};
  return lua::Convert<T>::Check(L, -1);
}

}  // namespace presentation_detail
