// lua::StackGuard: in debug builds, checks that a scope changed the Lua stack height as it promised.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <lua.hpp>

namespace lua {

// Every binding function holds one. A scope left by an exception is not checked: the code that
// catches it restores the stack.
class StackGuard {
 public:
#ifndef NDEBUG
  explicit StackGuard(lua_State* L, int change = 0) noexcept
      : L_(L), start_(lua_gettop(L)), expected_(start_ + change), exceptions_(std::uncaught_exceptions()) {}

  // For a change known only later, such as a variable number of results.
  void Expect(int change) noexcept {
    expected_ = start_ + change;
  }

  ~StackGuard() {
    if (std::uncaught_exceptions() != exceptions_) return;
    int top = lua_gettop(L_);
    if (top != expected_) {
      std::fprintf(stderr, "lua::StackGuard: stack height %d, expected %d\n", top, expected_);
      std::abort();
    }
  }
#else
  explicit StackGuard(lua_State*, int = 0) noexcept {}
  void Expect(int) noexcept {}
#endif

  StackGuard(const StackGuard&) = delete;
  StackGuard& operator=(const StackGuard&) = delete;

#ifndef NDEBUG
 private:
  lua_State* L_;
  int start_;
  int expected_;
  int exceptions_;
#endif
};

}  // namespace lua
