// lua::Function<R(Args...)>: a Lua function the host calls with C++ arguments and a C++ result.
#pragma once

#include <functional>
#include <lua.hpp>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>

#include "lua/callable.h"
#include "lua/convert.h"
#include "lua/protected_call.h"
#include "lua/ref.h"
#include "lua/stack_guard.h"
#include "lua/state.h"
#include "lua/type_error.h"

namespace lua {

template <class Signature>
class Function;

// Copies share one registry reference, so a Function is cheap to copy and converts to std::function
// for the host's callback fields. Two Functions are equal when they refer to the same Lua function.
// A call goes through ProtectedCall: a Lua error throws lua::Error; a result that is not an R throws
// TypeError.
namespace detail {
// Shared by the copies of one Function. All host code runs on the main thread, so the count needs no
// atomics, and a Function stays small enough for std::function to hold without allocating.
struct FunctionBlock {
  FunctionBlock(lua_State* L, int idx) : ref(L, idx), pointer(lua_topointer(L, idx)) {}
  FunctionBlock(Ref r, const void* p) : ref(std::move(r)), pointer(p) {}
  Ref ref;
  const void* pointer;
  int count = 1;
};
}  // namespace detail

template <class R, class... A>
class Function<R(A...)> {
  static_assert(!std::is_reference_v<R>, "a Lua function returns values, not references");

 public:
  Function() = default;  // empty
  // The value at idx: a function or a value with __call; nil gives an empty Function.
  Function(lua_State* L, int idx) {
    if (!lua_isnoneornil(L, idx)) block_ = new detail::FunctionBlock(L, idx);
  }
  // The function a reference holds, without taking another registry slot; the caller knows it is one.
  static Function FromRef(Ref ref) {
    Function function;
    lua_State* L = ref.State();
    if (L == nullptr || ref.IsNil()) return function;
    const void* pointer = ref.Inspect(L, lua_topointer);
    function.block_ = new detail::FunctionBlock(std::move(ref), pointer);
    return function;
  }
  Function(const Function& other) noexcept : block_(other.block_) {
    if (block_) ++block_->count;
  }
  Function(Function&& other) noexcept : block_(other.block_) { other.block_ = nullptr; }
  Function& operator=(Function other) noexcept {
    std::swap(block_, other.block_);
    return *this;
  }
  ~Function() {
    if (block_ && --block_->count == 0) delete block_;
  }

  explicit operator bool() const { return block_ != nullptr; }
  bool operator==(const Function& other) const {
    if (!block_ || !other.block_) return block_ == other.block_;
    return block_->pointer == other.block_->pointer && block_->ref.Owner() == other.block_->ref.Owner();
  }

  R operator()(A... args) const {
    if (!block_) throw std::bad_function_call();
    detail::StateData* data = block_->ref.Data();
    if (!data->alive) throw std::logic_error("lua::Function: the Lua environment is closed");
    lua_State* L = data->L;
    StackGuard guard(L);
    constexpr int kArgs = static_cast<int>(sizeof...(A));
    if (!lua_checkstack(L, kArgs + 3)) throw std::runtime_error("Lua stack overflow");
    // The handler first, so nothing has to be moved under the function afterwards. The stack is
    // addressed from the top, which saves asking for its height on every call.
    lua_pushcfunction(L, &detail::MessageHandler);
    lua_rawgeti(L, LUA_REGISTRYINDEX, block_->ref.Slot());
    if constexpr ((detail::kPushNeedsNoMemory<A> && ...)) {
      (lua::Push(L, args), ...);
    } else {
      int top = lua_gettop(L) - 2;
      try {
        PushAll(L, args...);
      } catch (...) {
        lua_settop(L, top);
        throw;
      }
    }
    if constexpr (std::is_void_v<R>) {
      detail::CallWithHandler(L, kArgs, 0, -(kArgs + 2));
      lua_pop(L, 1);
    } else {
      detail::CallWithHandler(L, kArgs, 1, -(kArgs + 2));
      try {
        R result = Convert<R>::Check(L, -1);
        lua_pop(L, 2);
        return result;
      } catch (const TypeError& e) {
        lua_pop(L, 2);
        throw TypeError(std::string("result of a Lua function: ") + e.what());
      }
    }
  }

  void Push(lua_State* L) const {
    if (block_) {
      block_->ref.Push(L);
    } else {
      lua_pushnil(L);
    }
  }
  // The environment's main thread; null when empty or closed.
  lua_State* State() const { return block_ ? block_->ref.State() : nullptr; }
  // The reference to the function; null when empty.
  const Ref* GetRef() const { return block_ ? &block_->ref : nullptr; }
  // The Lua function's address, which equal Functions share: a key for finding one among many. Null
  // when empty.
  const void* Identity() const { return block_ ? block_->pointer : nullptr; }

 private:
  detail::FunctionBlock* block_ = nullptr;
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
      detail::PushOwnedCallable(
          L, [&callback] { return detail::MakeCallable(callback); }, "callback");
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
