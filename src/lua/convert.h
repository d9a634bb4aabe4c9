// lua::Convert<T>: how a C++ type crosses the Lua boundary. Push(L, value) pushes one value;
// Check(L, idx) reads one or throws lua::TypeError naming what was expected; Is(L, idx) tests.
// Other folders add types by specialising Convert in their own headers.
//
//   bool                    boolean
//   integers                numbers with an integral value that fits the type (1.5 is refused)
//   float, double           numbers
//   enums                   their underlying integer
//   std::string, std::string_view, const char*
//                           strings (numbers are not turned into strings); a view or pointer is valid
//                           while the Lua value stays on the stack
//   engine::Bytes           strings, byte for byte
//   std::vector<T>          sequences, both ways
//   std::span<const T>      sequences, both ways, or strings for bytes (char, unsigned char, std::byte);
//                           a parameter of a bound function reads into storage that lives for the call,
//                           or, for bytes, views the Lua string
//   std::map / unordered_map<K, V>  tables
//   std::optional<T>        nil or absent for nullopt
//   lua::Ref, lua::Table, lua::Function, std::function  (in their own headers)
//   exported classes and engine objects (lua/user_type.h, included below)
#pragma once

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <lua.hpp>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/bytes.h"
#include "engine/object.h"
#include "lua/boundary.h"
#include "lua/ref.h"
#include "lua/type_error.h"

namespace lua {

namespace detail {
template <class T>
struct UserTypeConvert;
template <class T>
struct IsStdFunction : std::false_type {};
template <class R, class... A>
struct IsStdFunction<std::function<R(A...)>> : std::true_type {};
}  // namespace detail

// Every class type without a specialisation of its own is an exported class (lua/user_type.h).
template <class T, class Enable = void>
struct Convert : detail::UserTypeConvert<T> {
  static_assert(std::is_class_v<T>, "no Lua conversion for this type");
  static_assert(!detail::IsStdFunction<T>::value, "include \"lua/function.h\" to convert std::function");
};

// Parameters of these types may be left out by Lua: nil or no value is their empty state.
template <class T>
struct AcceptsNil : std::false_type {};
template <class T>
struct AcceptsNil<std::optional<T>> : std::true_type {};
template <class T>
struct AcceptsNil<T*> : std::true_type {};
template <class T>
struct AcceptsNil<engine::Ref<T>> : std::true_type {};
template <class T>
struct AcceptsNil<std::shared_ptr<T>> : std::true_type {};
template <class R, class... A>
struct AcceptsNil<std::function<R(A...)>> : std::true_type {};
template <>
struct AcceptsNil<Ref> : std::true_type {};

// Push with the argument's decayed type (string literals become const char*).
template <class V>
void Push(lua_State* L, const V& value) {
  Convert<std::decay_t<V>>::Push(L, value);
}

namespace detail {
// Values whose push needs no memory, and so cannot fail.
template <class V>
inline constexpr bool kPushNeedsNoMemory =
    std::is_arithmetic_v<std::decay_t<V>> || std::is_enum_v<std::decay_t<V>> ||
    std::is_same_v<std::decay_t<V>, std::nullptr_t>;
}  // namespace detail

// Pushes `values` in order from a frame that holds C++ objects (the arguments of a call into Lua, a
// field's key): through detail::ProtectedPush unless none of them needs memory. Returns the count.
template <class... V>
int PushAll(lua_State* L, const V&... values) {
  if constexpr ((detail::kPushNeedsNoMemory<V> && ...)) {
    (Push(L, values), ...);
    return static_cast<int>(sizeof...(V));
  } else {
    return detail::ProtectedPush(L, [&](lua_State* S) {
      (Push(S, values), ...);
      return static_cast<int>(sizeof...(V));
    });
  }
}

// nil, so that table.Set(key, nullptr) clears a field.
template <>
struct Convert<std::nullptr_t> {
  static void Push(lua_State* L, std::nullptr_t) { lua_pushnil(L); }
  static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx); }
  static std::nullptr_t Check(lua_State* L, int idx) {
    if (!Is(L, idx)) throw TypeError(Expected(L, idx, "nil"));
    return nullptr;
  }
};

template <>
struct Convert<bool> {
  static void Push(lua_State* L, bool value) { lua_pushboolean(L, value); }
  static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TBOOLEAN; }
  static bool Check(lua_State* L, int idx) {
    if (!Is(L, idx)) throw TypeError(Expected(L, idx, "boolean"));
    return lua_toboolean(L, idx) != 0;
  }
};

namespace detail {
std::string IntegerTypeName(bool isSigned, std::size_t size);
// The integer value of the number at idx; throws for fractions, infinities and values beyond 64 bits.
lua_Integer CheckInteger(lua_State* L, int idx);
std::uint64_t CheckUnsigned64(lua_State* L, int idx);
[[noreturn]] void ThrowOutOfRange(lua_State* L, int idx, bool isSigned, std::size_t size);
}  // namespace detail

template <class T>
struct Convert<T, std::enable_if_t<std::is_integral_v<T> && !std::is_same_v<T, bool>>> {
  static void Push(lua_State* L, T value) {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(lua_Integer)) {
      // Beyond the signed range Lua has only floats.
      if (value > static_cast<std::uint64_t>(std::numeric_limits<lua_Integer>::max())) {
        lua_pushnumber(L, static_cast<lua_Number>(value));
        return;
      }
    }
    lua_pushinteger(L, static_cast<lua_Integer>(value));
  }
  static bool Is(lua_State* L, int idx) {
    if (lua_type(L, idx) != LUA_TNUMBER) return false;
    try {
      Check(L, idx);
      return true;
    } catch (const TypeError&) {
      return false;
    }
  }
  static T Check(lua_State* L, int idx) {
    if constexpr (std::is_unsigned_v<T> && sizeof(T) >= sizeof(lua_Integer)) {
      return static_cast<T>(detail::CheckUnsigned64(L, idx));
    } else {
      lua_Integer value = detail::CheckInteger(L, idx);
      if (!std::in_range<T>(value)) detail::ThrowOutOfRange(L, idx, std::is_signed_v<T>, sizeof(T));
      return static_cast<T>(value);
    }
  }
};

template <class T>
struct Convert<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static void Push(lua_State* L, T value) { lua_pushnumber(L, static_cast<lua_Number>(value)); }
  static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TNUMBER; }
  static T Check(lua_State* L, int idx) {
    if (!Is(L, idx)) throw TypeError(Expected(L, idx, "number"));
    return static_cast<T>(lua_tonumber(L, idx));
  }
};

template <class T>
struct Convert<T, std::enable_if_t<std::is_enum_v<T>>> {
  using Underlying = std::underlying_type_t<T>;
  static void Push(lua_State* L, T value) { Convert<Underlying>::Push(L, static_cast<Underlying>(value)); }
  static bool Is(lua_State* L, int idx) { return Convert<Underlying>::Is(L, idx); }
  static T Check(lua_State* L, int idx) { return static_cast<T>(Convert<Underlying>::Check(L, idx)); }
};

template <>
struct Convert<std::string_view> {
  static void Push(lua_State* L, std::string_view value) { lua_pushlstring(L, value.data(), value.size()); }
  static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
  static std::string_view Check(lua_State* L, int idx) {
    if (!Is(L, idx)) throw TypeError(Expected(L, idx, "string"));
    std::size_t length = 0;
    const char* text = lua_tolstring(L, idx, &length);
    return {text, length};
  }
};

template <>
struct Convert<std::string> {
  static void Push(lua_State* L, const std::string& value) { lua_pushlstring(L, value.data(), value.size()); }
  static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
  static std::string Check(lua_State* L, int idx) {
    return std::string(Convert<std::string_view>::Check(L, idx));
  }
};

template <>
struct Convert<const char*> {
  static void Push(lua_State* L, const char* value) {
    if (value == nullptr) {
      lua_pushnil(L);
    } else {
      lua_pushstring(L, value);
    }
  }
  static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
  static const char* Check(lua_State* L, int idx) { return Convert<std::string_view>::Check(L, idx).data(); }
};
template <>
struct Convert<char*> : Convert<const char*> {};

// Byte arrays travel as Lua strings, which may hold any bytes.
template <>
struct Convert<engine::Bytes> {
  static void Push(lua_State* L, const engine::Bytes& value) {
    lua_pushlstring(L, reinterpret_cast<const char*>(value.data()), value.size());
  }
  static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TSTRING; }
  static engine::Bytes Check(lua_State* L, int idx) {
    std::string_view text = Convert<std::string_view>::Check(L, idx);
    return engine::Bytes(text.begin(), text.end());
  }
};

template <class T>
struct Convert<std::optional<T>> {
  static void Push(lua_State* L, const std::optional<T>& value) {
    if (value) {
      Convert<T>::Push(L, *value);
    } else {
      lua_pushnil(L);
    }
  }
  static bool Is(lua_State* L, int idx) { return lua_isnoneornil(L, idx) || Convert<T>::Is(L, idx); }
  static std::optional<T> Check(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return std::nullopt;
    return Convert<T>::Check(L, idx);
  }
};

namespace detail {
// Room for `n` more values while converting nested containers.
void EnsureStack(lua_State* L, int n);
// Reads one element of a container, naming its place in the message when it is not what was expected.
template <class T, class Place>
T CheckElement(lua_State* L, int idx, const Place& place) {
  try {
    return Convert<T>::Check(L, idx);
  } catch (const TypeError& e) {
    throw TypeError(place() + ": " + e.what());
  }
}
}  // namespace detail

namespace detail {
// Lists are read up to their length, a border of the table, which holes may put far beyond its
// elements ({[1] = 1, [2] = 1, [4] = 1, ..., [2^40] = 1}): room is reserved for at most this many
// elements ahead of reading them, and a list whose elements may be nil must hold at least half of the
// values its length promises.
inline constexpr lua_Unsigned kListReserveLimit = 4096;
// Throws when the table at idx holds fewer than half of `length` values.
void CheckListHoles(lua_State* L, int idx, lua_Unsigned length);

template <class T>
void PushSequence(lua_State* L, std::span<const T> values) {
  EnsureStack(L, 2);
  lua_createtable(L, static_cast<int>(std::min<std::size_t>(values.size(), INT32_MAX)), 0);
  lua_Integer i = 0;
  for (const T& value : values) {
    Convert<T>::Push(L, value);
    lua_rawseti(L, -2, ++i);
  }
}

template <class T>
inline constexpr bool kIsByte =
    std::is_same_v<T, char> || std::is_same_v<T, unsigned char> || std::is_same_v<T, std::byte>;
}  // namespace detail

template <class T>
struct Convert<std::vector<T>> {
  static void Push(lua_State* L, const std::vector<T>& values) { detail::PushSequence<T>(L, values); }
  static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TTABLE; }
  static std::vector<T> Check(lua_State* L, int idx) {
    if (!Is(L, idx)) throw TypeError(Expected(L, idx, "sequence"));
    idx = lua_absindex(L, idx);
    detail::EnsureStack(L, 2);
    const lua_Unsigned size = lua_rawlen(L, idx);
    // Elements that may not be nil end the list at its first hole; others need the check.
    if constexpr (AcceptsNil<T>::value) detail::CheckListHoles(L, idx, size);
    std::vector<T> values;
    values.reserve(static_cast<std::size_t>(std::min(size, detail::kListReserveLimit)));
    for (lua_Unsigned i = 1; i <= size; ++i) {
      lua_rawgeti(L, idx, static_cast<lua_Integer>(i));
      try {
        values.push_back(detail::CheckElement<T>(L, -1, [i] { return "element " + std::to_string(i); }));
      } catch (...) {
        lua_pop(L, 1);
        throw;
      }
      lua_pop(L, 1);
    }
    return values;
  }
};

template <class T>
struct Convert<std::span<const T>> {
  static void Push(lua_State* L, std::span<const T> values) {
    if constexpr (detail::kIsByte<T>) {
      lua_pushlstring(L, reinterpret_cast<const char*>(values.data()), values.size());
    } else {
      detail::PushSequence<T>(L, values);
    }
  }
  static bool Is(lua_State* L, int idx) {
    return lua_type(L, idx) == (detail::kIsByte<T> ? LUA_TSTRING : LUA_TTABLE);
  }
  // Bytes only (other lists are read through a bound function's parameter): a view of the Lua string,
  // valid while it stays on the stack.
  static std::span<const T> Check(lua_State* L, int idx) requires detail::kIsByte<T> {
    std::string_view text = Convert<std::string_view>::Check(L, idx);
    return {reinterpret_cast<const T*>(text.data()), text.size()};
  }
};

namespace detail {
template <class Map>
struct MapConvert {
  using K = typename Map::key_type;
  using V = typename Map::mapped_type;
  static void Push(lua_State* L, const Map& values) {
    EnsureStack(L, 3);
    lua_createtable(L, 0, static_cast<int>(values.size()));
    for (const auto& [key, value] : values) {
      Convert<K>::Push(L, key);
      Convert<V>::Push(L, value);
      lua_rawset(L, -3);
    }
  }
  static bool Is(lua_State* L, int idx) { return lua_type(L, idx) == LUA_TTABLE; }
  static Map Check(lua_State* L, int idx) {
    if (!Is(L, idx)) throw TypeError(Expected(L, idx, "table"));
    idx = lua_absindex(L, idx);
    EnsureStack(L, 3);
    Map values;
    lua_pushnil(L);
    while (lua_next(L, idx) != 0) {
      try {
        K key = CheckElement<K>(L, -2, [] { return std::string("key"); });
        V value = CheckElement<V>(L, -1, [&key] { return "value of " + Describe(key); });
        values.insert_or_assign(std::move(key), std::move(value));
      } catch (...) {
        lua_pop(L, 2);
        throw;
      }
      lua_pop(L, 1);
    }
    return values;
  }
  static std::string Describe(const K& key) {
    if constexpr (std::is_convertible_v<const K&, std::string_view>) {
      return "'" + std::string(std::string_view(key)) + "'";
    } else if constexpr (std::is_arithmetic_v<K>) {
      return std::to_string(key);
    } else {
      return "a key";
    }
  }
};
}  // namespace detail

template <class K, class V, class C, class A>
struct Convert<std::map<K, V, C, A>> : detail::MapConvert<std::map<K, V, C, A>> {};
template <class K, class V, class H, class E, class A>
struct Convert<std::unordered_map<K, V, H, E, A>> : detail::MapConvert<std::unordered_map<K, V, H, E, A>> {};

// Any value, nil included.
template <>
struct Convert<Ref> {
  static void Push(lua_State* L, const Ref& ref) { ref.Push(L); }
  static bool Is(lua_State*, int) { return true; }
  static Ref Check(lua_State* L, int idx) { return lua_isnone(L, idx) ? Ref() : Ref(L, idx); }
};

}  // namespace lua

#include "lua/user_type.h"
