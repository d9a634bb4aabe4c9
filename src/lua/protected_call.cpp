#include "lua/protected_call.h"

#include <string>

#include "lua/error.h"
#include "lua/stack_guard.h"

namespace lua {

namespace detail {

// Registry slots: the traceback of the error being handled, and the message and traceback of an
// error that a bound function passes on from a nested call (see boundary.cpp).
const char kTracebackKey = 0;
extern const char kNestedErrorKey;

int MessageHandler(lua_State* L) {
  // An error a bound function re-raises from a nested call keeps the traceback it already has, which
  // reaches back through this call too.
  // It is that error when the value is the same and the function raising it is the bound function
  // that recorded it; anything else finds a record left over from an error Lua code caught.
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kNestedErrorKey) == LUA_TTABLE) {
    lua_rawgeti(L, -1, 1);
    bool same = lua_rawequal(L, -1, 1);
    lua_pop(L, 1);
    lua_Debug ar;
    if (same && lua_getstack(L, 1, &ar) && lua_getinfo(L, "f", &ar)) {
      lua_rawgeti(L, -2, 3);
      same = lua_rawequal(L, -1, -2);
      lua_pop(L, 2);
    } else {
      same = false;
    }
    lua_pushnil(L);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kNestedErrorKey);
    if (same) {
      lua_rawgeti(L, -1, 2);
      lua_rawsetp(L, LUA_REGISTRYINDEX, &kTracebackKey);
      lua_settop(L, 1);
      return 1;
    }
  }
  lua_settop(L, 1);
  if (lua_type(L, 1) != LUA_TSTRING && lua_type(L, 1) != LUA_TNUMBER) {
    if (luaL_callmeta(L, 1, "__tostring") && lua_type(L, -1) == LUA_TSTRING) {
      lua_replace(L, 1);
    } else {
      lua_settop(L, 1);
      lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
      lua_replace(L, 1);
    }
  }
  luaL_traceback(L, L, nullptr, 1);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &kTracebackKey);
  return 1;
}

void ThrowCallError(lua_State* L, int status) {
  std::string message;
  std::string traceback;
  {
    StackGuard guard(L, -1);
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    message = text ? std::string(text, length) : std::string("(error object is not a string)");
    // Only a runtime error went through the handler; the slot is cleared after every failure.
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kTracebackKey) == LUA_TSTRING && status == LUA_ERRRUN) {
      traceback = lua_tostring(L, -1);
    }
    lua_pop(L, 2);
    lua_pushnil(L);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kTracebackKey);
  }
  throw Error(std::move(message), std::move(traceback));
}

}  // namespace detail

void LoadBuffer(lua_State* L, const void* data, std::size_t size, const char* chunkName) {
  int status = luaL_loadbufferx(L, static_cast<const char*>(data), size, chunkName, "t");
  if (status != LUA_OK) detail::ThrowCallError(L, status);
}

void DoBuffer(lua_State* L, const void* data, std::size_t size, const char* chunkName, int nresults) {
  LoadBuffer(L, data, size, chunkName);
  ProtectedCall(L, 0, nresults);
}

void DoString(lua_State* L, std::string_view code, const char* chunkName, int nresults) {
  DoBuffer(L, code.data(), code.size(), chunkName, nresults);
}

}  // namespace lua
