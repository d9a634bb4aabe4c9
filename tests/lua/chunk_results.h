// What a chunk of test code answers: its one result as Lua's tostring gives it, or the message of the
// error it raises.
#pragma once

#include <string>

#include "lua/error.h"
#include "lua/protected_call.h"

namespace lua_test {

inline std::string Eval(lua_State* L, const std::string& code) {
  lua::DoString(L, code, "=test", 1);
  size_t length = 0;
  const char* text = luaL_tolstring(L, -1, &length);
  std::string result(text, length);
  lua_pop(L, 2);
  return result;
}

inline std::string ErrorOf(lua_State* L, const std::string& code) {
  try {
    lua::DoString(L, code, "=test");
  } catch (const lua::Error& e) {
    return e.Message();
  }
  return "(no error)";
}

}  // namespace lua_test
