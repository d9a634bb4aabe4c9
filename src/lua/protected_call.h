// The one way the host calls into Lua: lua_pcall with a traceback handler, failures thrown as lua::Error.
#pragma once

#include <lua.hpp>
#include <string_view>

namespace lua {

// Calls the function below `nargs` arguments on the top of the stack, as lua_call does, and leaves
// `nresults` results (LUA_MULTRET: all). A Lua error throws lua::Error with the message and the
// traceback of the place it was raised; the stack is then as it was without the function and its
// arguments.
inline void ProtectedCall(lua_State* L, int nargs, int nresults);

// Compiles `code` as a text chunk (precompiled chunks are refused) and runs it. `chunkName` follows
// Lua's rules ("=name", "@file" or anything shown as [string "..."]). Leaves `nresults` results.
void DoString(lua_State* L, std::string_view code, const char* chunkName = "chunk", int nresults = 0);
void DoBuffer(lua_State* L, const void* data, std::size_t size, const char* chunkName, int nresults = 0);

// Compiles a text chunk and pushes it as a function without running it; a syntax error throws lua::Error.
void LoadBuffer(lua_State* L, const void* data, std::size_t size, const char* chunkName);

namespace detail {
// The message handler of every protected call: keeps the message, records the traceback apart.
int MessageHandler(lua_State* L);
// Throws lua::Error for a failed lua_pcall whose error value is on the top; pops it.
[[noreturn]] void ThrowCallError(lua_State* L, int status);
}  // namespace detail

namespace detail {
// The call itself: the message handler at stack index `handler` (absolute or relative), right below the
// function and its arguments. On failure the handler and the error value are removed before the throw.
inline void CallWithHandler(lua_State* L, int nargs, int nresults, int handler) {
  int status = lua_pcall(L, nargs, nresults, handler);
  if (status != LUA_OK) {
    lua_remove(L, -2);  // the handler, now right below the error value
    ThrowCallError(L, status);
  }
}
}  // namespace detail

inline void ProtectedCall(lua_State* L, int nargs, int nresults) {
  int base = lua_gettop(L) - nargs;  // the function's slot; the handler goes there
  lua_pushcfunction(L, &detail::MessageHandler);
  lua_insert(L, base);
  detail::CallWithHandler(L, nargs, nresults, base);
  if (nresults == 0) {
    lua_pop(L, 1);
  } else {
    lua_remove(L, base);
  }
}

}  // namespace lua
