#include "lua/protected_call.h"

#include <string>

#include "lua/error.h"
#include "lua/ref.h"
#include "lua/stack_guard.h"
#include "lua/state.h"

namespace lua {

namespace detail {

// Registry slots: the traceback of the error being handled, the description of an error value that
// is not text, and the message and traceback of an error that a bound function passes on from a nested
// call (see boundary.cpp).
const char kTracebackKey = 0;
const char kDescriptionKey = 0;
extern const char kNestedErrorKey;

namespace {

// An error value that is not text stays as it is; the host gets its description, and the value itself
// in a registry slot, so that it can go on unchanged into Lua code (a pcall around a bound function).
void KeepValue(lua_State* L) {
  if (lua_type(L, 1) == LUA_TNUMBER) {
    lua_pushvalue(L, 1);
    lua_tostring(L, -1);  // converts the copy, not the value
  } else if (!luaL_callmeta(L, 1, "__tostring") || lua_type(L, -1) != LUA_TSTRING) {
    lua_settop(L, 1);
    lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
  }
  lua_rawsetp(L, LUA_REGISTRYINDEX, &kDescriptionKey);
  if (StateData* data = Data(L)) {
    if (data->pendingError != LUA_NOREF) luaL_unref(L, LUA_REGISTRYINDEX, data->pendingError);
    data->pendingError = LUA_NOREF;
    lua_pushvalue(L, 1);
    data->pendingError = luaL_ref(L, LUA_REGISTRYINDEX);
  }
}

}  // namespace

int MessageHandler(lua_State* L) {
  lua_settop(L, 1);
  // An error a bound function re-raises from a nested call keeps the traceback it already has, which
  // reaches back through this call too.
  // It is that error when the value is the same and the function raising it is the bound function
  // that recorded it; anything else finds a record left over from an error Lua code caught.
  bool nested = false;
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kNestedErrorKey) == LUA_TTABLE) {
    lua_rawgeti(L, -1, 1);
    nested = lua_rawequal(L, -1, 1);
    lua_pop(L, 1);
    lua_Debug ar;
    if (nested && lua_getstack(L, 1, &ar) && lua_getinfo(L, "f", &ar)) {
      lua_rawgeti(L, -2, 3);
      nested = lua_rawequal(L, -1, -2);
      lua_pop(L, 2);
    } else {
      nested = false;
    }
    lua_pushnil(L);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kNestedErrorKey);
    if (nested) lua_rawgeti(L, -1, 2);
  }
  if (!nested) luaL_traceback(L, L, nullptr, 1);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &kTracebackKey);
  lua_settop(L, 1);
  // The value goes on as it was raised; the traceback and any description are kept apart.
  if (lua_type(L, 1) != LUA_TSTRING) KeepValue(L);
  lua_settop(L, 1);
  return 1;
}

void ThrowCallError(lua_State* L, int status) {
  std::string message;
  std::string traceback;
  Ref value;
  {
    StackGuard guard(L, -1);
    // Only a runtime error went through the handler; its slots are cleared after every failure.
    const bool handled = status == LUA_ERRRUN;
    StateData* data = Data(L);
    const int pending = data != nullptr ? data->pendingError : LUA_NOREF;
    if (data != nullptr) data->pendingError = LUA_NOREF;
    if (lua_type(L, -1) == LUA_TSTRING) {
      size_t length = 0;
      const char* text = lua_tolstring(L, -1, &length);
      message.assign(text, length);
    } else {
      // The kept value is this error's unless something replaced the error on its way out (an error
      // of a to-be-closed variable's __close).
      bool kept = false;
      if (handled && pending != LUA_NOREF) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, pending);
        kept = lua_rawequal(L, -1, -2);
        lua_pop(L, 1);
      }
      bool described = false;
      if (kept) {
        if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kDescriptionKey) == LUA_TSTRING) {
          message = lua_tostring(L, -1);
          described = true;
        }
        lua_pop(L, 1);
      }
      if (!described) message = std::string("(error object is a ") + luaL_typename(L, -1) + " value)";
      if (kept) value = Ref::Adopt(L, pending);
    }
    if (pending != LUA_NOREF && value.Slot() != pending) luaL_unref(L, LUA_REGISTRYINDEX, pending);
    if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kTracebackKey) == LUA_TSTRING && handled) {
      traceback = lua_tostring(L, -1);
    }
    lua_pop(L, 2);
    lua_pushnil(L);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kTracebackKey);
    lua_pushnil(L);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kDescriptionKey);
  }
  if (value.Owner() != nullptr) throw Error(std::move(message), std::move(traceback), std::move(value));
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
