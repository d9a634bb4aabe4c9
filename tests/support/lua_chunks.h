// What a chunk of test code answers: its one result as Lua's tostring gives it or converted to a C++
// type, or the message of the error it raises.
#pragma once

#include <string>

#include "lua/convert.h"
#include "lua/error.h"
#include "lua/protected_call.h"

namespace test_support {

inline std::string Eval(lua_State* L, const std::string& code) {
  lua::DoString(L, code, "=test", 1);
  size_t length = 0;
  const char* text = luaL_tolstring(L, -1, &length);
  std::string result(text, length);
  lua_pop(L, 2);
  return result;
}

// The value of a Lua expression as a T; a value of another type fails the conversion.
template <class T>
T EvalAs(lua_State* L, const std::string& expression) {
  lua::DoString(L, "return " + expression, "=eval", 1);
  T value = lua::Convert<T>::Check(L, -1);
  lua_pop(L, 1);
  return value;
}

inline std::string ErrorOf(lua_State* L, const std::string& code) {
  try {
    lua::DoString(L, code, "=test");
  } catch (const lua::Error& e) {
    return e.Message();
  }
  return "(no error)";
}

}  // namespace test_support
