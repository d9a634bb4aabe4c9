// lua::Table: a reference to a Lua table, with field access that honours metatables, protected calls of
// its functions, and an identity equal for every reference to the same table.
#pragma once

#include <cstdint>
#include <lua.hpp>
#include <string>
#include <string_view>
#include <type_traits>

#include "lua/convert.h"
#include "lua/error.h"
#include "lua/protected_call.h"
#include "lua/ref.h"
#include "lua/stack_guard.h"

namespace lua {

class Table {
 public:
  Table() = default;  // nil
  // The value at idx: a table, or nil for an empty Table; anything else throws TypeError.
  Table(lua_State* L, int idx);
  static Table Create(lua_State* L);
  // The table a reference holds (nil for a nil reference), without taking another registry slot;
  // anything else throws TypeError.
  static Table FromRef(Ref ref);
  // The global table.
  static Table Globals(lua_State* L);

  bool IsNil() const { return ref_.IsNil(); }
  explicit operator bool() const { return !IsNil(); }
  void Push(lua_State* L) const { ref_.Push(L); }
  lua_State* State() const { return ref_.State(); }
  const Ref& GetRef() const { return ref_; }
  Table Clone() const;

  // A 32-bit number derived from the table's address: equal for every reference to the same table,
  // 0 for nil.
  std::int32_t Identity() const;
  // The same number for the table at idx, without taking a reference to it.
  static std::int32_t IdentityAt(lua_State* L, int idx);
  bool operator==(const Table& other) const { return pointer_ == other.pointer_ && SameState(other); }

  // table[key] as a T, through __index like any Lua field access. A value that is not a T throws
  // TypeError ("field 'Awake': function expected, got number"); an error in a metamethod, lua::Error.
  template <class T, class K>
  T Get(const K& key) const;
  // table[key] = value, through __newindex.
  template <class K, class V>
  void Set(const K& key, const V& value) const;
  // table[key] is not nil.
  template <class K>
  bool Has(const K& key) const;

  // Calls table[name](table, args...). A missing function throws lua::Error "no such function " + name.
  template <class R = void, class... A>
  R CallMethod(std::string_view name, const A&... args) const;

 private:
  bool SameState(const Table& other) const { return ref_.Owner() == other.ref_.Owner(); }
  // Pushes table[key] (protected); returns the stack height before it.
  template <class K>
  int PushField(lua_State* L, const K& key) const;
  // Appended rather than concatenated, which GCC 12 warns about falsely in release builds.
  static std::string KeyText(std::string_view key) {
    std::string text;
    text.reserve(key.size() + 2);
    return text.append("'").append(key).append("'");
  }
  template <class K>
  static std::string KeyText(const K& key) {
    if constexpr (std::is_arithmetic_v<K>) {
      return std::to_string(key);
    } else if constexpr (std::is_convertible_v<const K&, std::string_view>) {
      return KeyText(std::string_view(key));
    } else {
      return "(key)";
    }
  }

  Ref ref_;
  const void* pointer_ = nullptr;
};

template <>
struct Convert<Table> {
  static void Push(lua_State* L, const Table& table) { table.Push(L); }
  static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx) || lua_type(L, idx) == LUA_TTABLE; }
  static Table Check(lua_State* L, int idx) { return Table(L, idx); }
};
template <>
struct AcceptsNil<Table> : std::true_type {};

namespace detail {
int GetField(lua_State* L);  // (t, k) -> t[k]
int SetField(lua_State* L);  // (t, k, v)
}  // namespace detail

template <class K>
int Table::PushField(lua_State* L, const K& key) const {
  int top = lua_gettop(L);
  detail::EnsureStack(L, 4);
  lua_pushcfunction(L, &detail::GetField);
  try {
    ref_.Push(L);
    PushAll(L, key);
  } catch (...) {
    lua_settop(L, top);
    throw;
  }
  ProtectedCall(L, 2, 1);
  return top;
}

template <class T, class K>
T Table::Get(const K& key) const {
  static_assert(!std::is_same_v<T, std::string_view> && !std::is_same_v<T, const char*>,
                "the text would not outlive the call: get a std::string");
  lua_State* L = ref_.LiveState("lua::Table::Get");
  StackGuard guard(L);
  int top = PushField(L, key);
  try {
    T value = Convert<T>::Check(L, -1);
    lua_settop(L, top);
    return value;
  } catch (const TypeError& e) {
    lua_settop(L, top);
    throw TypeError("field " + KeyText(key) + ": " + e.what());
  } catch (...) {
    lua_settop(L, top);
    throw;
  }
}

template <class K, class V>
void Table::Set(const K& key, const V& value) const {
  lua_State* L = ref_.LiveState("lua::Table::Set");
  StackGuard guard(L);
  int top = lua_gettop(L);
  detail::EnsureStack(L, 5);
  lua_pushcfunction(L, &detail::SetField);
  try {
    ref_.Push(L);
    PushAll(L, key, value);
  } catch (...) {
    lua_settop(L, top);
    throw;
  }
  ProtectedCall(L, 3, 0);
}

template <class K>
bool Table::Has(const K& key) const {
  lua_State* L = ref_.LiveState("lua::Table::Has");
  StackGuard guard(L);
  int top = PushField(L, key);
  bool present = !lua_isnil(L, -1);
  lua_settop(L, top);
  return present;
}

template <class R, class... A>
R Table::CallMethod(std::string_view name, const A&... args) const {
  lua_State* L = ref_.LiveState("lua::Table::CallMethod");
  StackGuard guard(L);
  int top = PushField(L, name);
  if (lua_isnil(L, -1)) {
    lua_settop(L, top);
    throw Error("no such function " + std::string(name), "");
  }
  try {
    detail::EnsureStack(L, static_cast<int>(sizeof...(A)) + 3);
    ref_.Push(L);
    PushAll(L, args...);
  } catch (...) {
    lua_settop(L, top);
    throw;
  }
  if constexpr (std::is_void_v<R>) {
    ProtectedCall(L, 1 + static_cast<int>(sizeof...(A)), 0);
  } else {
    ProtectedCall(L, 1 + static_cast<int>(sizeof...(A)), 1);
    try {
      R result = Convert<R>::Check(L, -1);
      lua_settop(L, top);
      return result;
    } catch (const TypeError& e) {
      lua_settop(L, top);
      throw TypeError("result of " + std::string(name) + ": " + e.what());
    }
  }
}

}  // namespace lua
