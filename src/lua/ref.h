// lua::Ref: a Lua value held by C++ through the registry; released when dropped, also after the
// environment has closed.
#pragma once

#include <cstddef>
#include <lua.hpp>
#include <memory>

namespace lua {

namespace detail {
struct StateData;
}

// lua/convert.h defines it (with void as the default second argument).
template <class T, class Enable>
struct Convert;

class Ref {
 public:
  Ref() = default;  // nil
  // References the value at `idx` of any thread of an environment made by lua::State.
  Ref(lua_State* L, int idx);
  // Takes the value on the top and pops it.
  static Ref Pop(lua_State* L);

  Ref(Ref&& other) noexcept;
  Ref& operator=(Ref&& other) noexcept;
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  ~Ref();

  // Pushes the value onto `L`, which must belong to the same environment (throws otherwise, or when
  // the environment has closed).
  void Push(lua_State* L) const;
  // Pushes the value onto `L`, answers look(L, index of the value) and pops it again, also when look
  // throws: for reading a held value without the caller balancing the stack.
  template <class F>
  decltype(auto) Inspect(lua_State* L, F&& look) const;
  // lua_type of the value as pushed onto `L` (LUA_TNIL for nil).
  int Type(lua_State* L) const;
  // The value as a T; lua::Convert<T>::Check's error when it is not one. Needs lua/convert.h.
  template <class T>
  T As(lua_State* L) const;
  bool IsNil() const { return ref_ == LUA_REFNIL || ref_ == LUA_NOREF; }
  // The environment's main thread; null once it has closed or for a nil reference made without one.
  lua_State* State() const;
  // The main thread, or an exception naming `what` when the environment has closed.
  lua_State* LiveState(const char* what) const;
  // The registry slot and the environment's data, for callers that push the value themselves.
  int Slot() const { return ref_; }
  detail::StateData* Data() const { return state_.get(); }
  // The environment this reference belongs to, for telling environments apart; null for nil made
  // without one. Stays distinct after the environment has closed.
  const void* Owner() const { return state_.get(); }
  // A second reference to the same value.
  Ref Clone() const;
  void Reset();

  // References holding a value of the environment `L` belongs to, nil ones aside: what a teardown
  // must have let go.
  static std::size_t LiveCount(lua_State* L);
  // Takes over a registry slot of the environment `L` belongs to, which the caller made with luaL_ref.
  static Ref Adopt(lua_State* L, int slot);

 private:
  // Counts a slot that this reference now holds.
  void Hold();

  std::shared_ptr<detail::StateData> state_;
  int ref_ = LUA_NOREF;
};

template <class F>
decltype(auto) Ref::Inspect(lua_State* L, F&& look) const {
  Push(L);
  struct Pop {
    lua_State* L;
    ~Pop() { lua_pop(L, 1); }
  } pop{L};
  return look(L, lua_gettop(L));
}

template <class T>
T Ref::As(lua_State* L) const {
  return Inspect(L, [](lua_State* S, int idx) { return Convert<T, void>::Check(S, idx); });
}

}  // namespace lua
