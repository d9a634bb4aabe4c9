// lua::Function<R(Args...)>: a Lua function the host calls with C++ arguments and a C++ result.
#pragma once

#include <functional>
#include <lua.hpp>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "lua/callable.h"
#include "lua/convert.h"
#include "lua/protected_call.h"
#include "lua/ref.h"
#include "lua/stack_guard.h"
#include "lua/type_error.h"

namespace lua {

template <class Signature>
class Function;

// Copies share one registry reference, so a Function is cheap to copy and converts to std::function
// for the host's callback fields. Two Functions are equal when they refer to the same Lua function.
// A call goes through ProtectedCall: a Lua error throws lua::Error; a result that is not an R throws
// TypeError.
template <class R, class... A>
class Function<R(A...)> {
  static_assert(!std::is_reference_v<R>, "a Lua function returns values, not references");

 public:
  Function() = default;  // empty
  // The value at idx: a function or a value with __call; nil gives an empty Function.
  Function(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return;
    pointer_ = lua_topointer(L, idx);
    ref_ = std::make_shared<const Ref>(L, idx);
  }

  explicit operator bool() const { return ref_ != nullptr; }
  bool operator==(const Function& other) const {
    return pointer_ == other.pointer_ && (!ref_ || ref_->Owner() == other.ref_->Owner());
  }

  R operator()(A... args) const {
    if (!ref_) throw std::bad_function_call();
    lua_State* L = ref_->LiveState("lua::Function");
    StackGuard guard(L);
    int top = lua_gettop(L);
    if (!lua_checkstack(L, static_cast<int>(sizeof...(A)) + 3))
      throw std::runtime_error("Lua stack overflow");
    try {
      ref_->Push(L);
      (lua::Push(L, args), ...);
    } catch (...) {
      lua_settop(L, top);
      throw;
    }
    if constexpr (std::is_void_v<R>) {
      ProtectedCall(L, static_cast<int>(sizeof...(A)), 0);
    } else {
      ProtectedCall(L, static_cast<int>(sizeof...(A)), 1);
      try {
        R result = Convert<R>::Check(L, -1);
        lua_settop(L, top);
        return result;
      } catch (const TypeError& e) {
        lua_settop(L, top);
        throw TypeError(std::string("result of a Lua function: ") + e.what());
      }
    }
  }

  void Push(lua_State* L) const {
    if (ref_) {
      ref_->Push(L);
    } else {
      lua_pushnil(L);
    }
  }
  // The environment's main thread; null when empty or closed.
  lua_State* State() const { return ref_ ? ref_->State() : nullptr; }

 private:
  std::shared_ptr<const Ref> ref_;
  const void* pointer_ = nullptr;
};

// The Lua function inside a host callback, or null when it holds something else.
template <class R, class... A>
const Function<R(A...)>* AsLuaFunction(const std::function<R(A...)>& callback) {
  return callback.template target<Function<R(A...)>>();
}

// Both callbacks call the same Lua function.
template <class R, class... A>
bool SameLuaFunction(const std::function<R(A...)>& a, const std::function<R(A...)>& b) {
  const Function<R(A...)>* x = AsLuaFunction(a);
  const Function<R(A...)>* y = AsLuaFunction(b);
  return x != nullptr && y != nullptr && *x == *y;
}

namespace detail {
inline bool IsCallable(lua_State* L, int idx) {
  if (lua_type(L, idx) == LUA_TFUNCTION) return true;
  if (luaL_getmetafield(L, idx, "__call") == LUA_TNIL) return false;
  lua_pop(L, 1);
  return true;
}
}  // namespace detail

template <class R, class... A>
struct Convert<Function<R(A...)>> {
  static void Push(lua_State* L, const Function<R(A...)>& function) { function.Push(L); }
  static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx) || detail::IsCallable(L, idx); }
  static Function<R(A...)> Check(lua_State* L, int idx) {
    if (!Is(L, idx)) throw TypeError(Expected(L, idx, "function"));
    return Function<R(A...)>(L, idx);
  }
};
template <class R, class... A>
struct AcceptsNil<Function<R(A...)>> : std::true_type {};

// A Lua function becomes a callback that calls it (nil: an empty callback); a callback pushed to Lua
// becomes a Lua function, or the very Lua function it wraps.
template <class R, class... A>
struct Convert<std::function<R(A...)>> {
  static void Push(lua_State* L, const std::function<R(A...)>& callback) {
    if (!callback) {
      lua_pushnil(L);
    } else if (const Function<R(A...)>* function = AsLuaFunction(callback)) {
      function->Push(L);
    } else {
      detail::PushOwnedCallable(L, detail::MakeCallable(callback), "callback");
    }
  }
  static bool Is(lua_State* L, int idx) { return Convert<Function<R(A...)>>::Is(L, idx); }
  static std::function<R(A...)> Check(lua_State* L, int idx) {
    Function<R(A...)> function = Convert<Function<R(A...)>>::Check(L, idx);
    if (!function) return {};
    return function;
  }
};

}  // namespace lua
