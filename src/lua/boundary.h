// The rule at the Lua boundary: C++ exceptions never cross into Lua. Every C function that Lua calls
// runs its body inside detail::Run, which catches everything; the Lua error is raised afterwards, from a
// frame that holds no C++ objects, so every destructor of the body has run before longjmp leaves.
#pragma once

#include <exception>
#include <lua.hpp>
#include <type_traits>

namespace lua {

// The body of a C function. It may throw; it must not raise Lua errors itself (no luaL_check*,
// no lua_error), because those would jump over its destructors. Returns the number of results.
using Body = int (*)(lua_State* L);

namespace detail {
// Runs body(L, data); on an exception leaves the error value on the top and returns a negative code.
int Run(lua_State* L, int (*body)(lua_State*, void*), void* data) noexcept;
// Raises the error that Run left for `code`. Never returns.
int Raise(lua_State* L, int code);

struct PushJob {
  int (*push)(lua_State* L, void* data);  // pushes onto a frame of its own; returns the count
  void* data;
  std::exception_ptr failure;
};
int RunPushJob(lua_State* L, PushJob& job);

// Pushing needs memory, and Lua reports a lack of it with longjmp, which would leave the destructors of
// the C++ objects that the pushing frames hold (arguments, results) unrun. So pushes made from such
// frames run here, in a protected call of their own: `push(L)` pushes and returns how many values; they
// end up on the top of the caller's stack. A memory error comes back as lua::Error ("not enough
// memory"), an exception of `push` as itself, both after the stack is as it was. `push` must not read
// the stack by index: it runs on a fresh frame.
template <class F>
int ProtectedPush(lua_State* L, F&& push) {
  using Push = std::remove_reference_t<F>;
  PushJob job{[](lua_State* S, void* data) { return (*static_cast<Push*>(data))(S); },
              const_cast<std::remove_const_t<Push>*>(&push), nullptr};
  return RunPushJob(L, job);
}
}  // namespace detail

// The lua_CFunction for `B`: lua_pushcfunction(L, &lua::Guarded<&MyBody>).
//   lua::ArgError  -> "bad argument #n to 'name' (detail)"
//   lua::Error     -> its message, its traceback kept for the host call that sees it last
//   std::exception -> what()
template <Body B>
int Guarded(lua_State* L) {
  int n = detail::Run(
      L, [](lua_State* S, void*) { return B(S); }, nullptr);
  return n >= 0 ? n : detail::Raise(L, n);
}

}  // namespace lua
