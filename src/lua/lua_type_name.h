// lua::detail::LuaTypeName<T>: the type Lua sees for a C++ type, in the annotation language of Lua
// editors ("integer", "string[]", "fun(p1: boolean)", "Zerun.Net.LuaResponse").
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/bytes.h"
#include "engine/object.h"

struct lua_State;

namespace lua {

class Ref;
class Table;
struct Pushed;
template <class Signature>
class Function;

namespace detail {
struct ClassInfo;
}

// The Lua names of the exported classes by C++ type. A bound function's types are named once every
// registrar has run, so that a class exported by one subsystem is named in another's signatures.
class ClassNames {
 public:
  ClassNames() = default;
  explicit ClassNames(const std::vector<std::shared_ptr<detail::ClassInfo>>& classes);
  // Null for a type that no class exports.
  const std::string* Find(const std::type_info& type) const;

 private:
  std::unordered_map<std::type_index, std::string> names_;
};

// The Lua type of T. A folder that converts a type of its own (a specialisation of lua::Convert) may
// specialise this too; without one, a class type is named by its exported class, or "any".
template <class T, class Enable = void>
struct LuaTypeOf {
  static std::string Name(const ClassNames& classes) {
    if constexpr (std::is_class_v<T>) {
      if (const std::string* name = classes.Find(typeid(T))) return *name;
    }
    return "any";
  }
};

namespace detail {

// Names T as Lua sees it; references and const are looked through.
template <class T>
std::string LuaTypeName(const ClassNames& classes) {
  return LuaTypeOf<std::remove_cvref_t<T>>::Name(classes);
}

// A name Lua code can write bare: an identifier that is not a keyword.
bool IsLuaName(std::string_view name);

// A type kept by the registry until the names are known.
using LuaTypeFn = std::string (*)(const ClassNames&);

// T? for a type that may be nil; a function type is put in parentheses first.
std::string Nilable(std::string type);
// A list of T: T[], with a function or nilable type put in parentheses.
std::string ListOf(std::string element);
// fun(p1: A, p2: B): R; an empty result is left out.
std::string FunctionType(const std::vector<std::string>& params, const std::string& result);

template <class R, class... A>
std::string FunctionTypeName(const ClassNames& classes) {
  std::string result;
  if constexpr (!std::is_void_v<R>) result = LuaTypeName<R>(classes);
  return FunctionType({LuaTypeName<A>(classes)...}, result);
}

}  // namespace detail

template <>
struct LuaTypeOf<void> {
  static std::string Name(const ClassNames&) { return "nil"; }
};
template <>
struct LuaTypeOf<std::nullptr_t> {
  static std::string Name(const ClassNames&) { return "nil"; }
};
template <>
struct LuaTypeOf<bool> {
  static std::string Name(const ClassNames&) { return "boolean"; }
};
// Enums cross as their numbers.
template <class T>
struct LuaTypeOf<T,
                 std::enable_if_t<(std::is_integral_v<T> && !std::is_same_v<T, bool>) || std::is_enum_v<T>>> {
  static std::string Name(const ClassNames&) { return "integer"; }
};
template <class T>
struct LuaTypeOf<T, std::enable_if_t<std::is_floating_point_v<T>>> {
  static std::string Name(const ClassNames&) { return "number"; }
};

// Texts and byte arrays are Lua strings.
struct LuaStringType {
  static std::string Name(const ClassNames&) { return "string"; }
};
template <>
struct LuaTypeOf<std::string> : LuaStringType {};
template <>
struct LuaTypeOf<std::string_view> : LuaStringType {};
template <>
struct LuaTypeOf<const char*> : LuaStringType {};
template <>
struct LuaTypeOf<char*> : LuaStringType {};
template <>
struct LuaTypeOf<engine::Bytes> : LuaStringType {};

template <class T>
struct LuaTypeOf<std::optional<T>> {
  static std::string Name(const ClassNames& classes) {
    return detail::Nilable(detail::LuaTypeName<T>(classes));
  }
};

template <class T, class A>
struct LuaTypeOf<std::vector<T, A>> {
  static std::string Name(const ClassNames& classes) {
    return detail::ListOf(detail::LuaTypeName<T>(classes));
  }
};
template <class T, std::size_t N>
struct LuaTypeOf<std::span<T, N>> {
  static std::string Name(const ClassNames& classes) {
    using E = std::remove_const_t<T>;
    if constexpr (std::is_same_v<E, char> || std::is_same_v<E, unsigned char> ||
                  std::is_same_v<E, std::byte>) {
      return "string";
    } else {
      return detail::ListOf(detail::LuaTypeName<E>(classes));
    }
  }
};

template <class K, class V>
struct LuaMapType {
  static std::string Name(const ClassNames& classes) {
    return "table<" + detail::LuaTypeName<K>(classes) + ", " + detail::LuaTypeName<V>(classes) + ">";
  }
};
template <class K, class V, class C, class A>
struct LuaTypeOf<std::map<K, V, C, A>> : LuaMapType<K, V> {};
template <class K, class V, class H, class E, class A>
struct LuaTypeOf<std::unordered_map<K, V, H, E, A>> : LuaMapType<K, V> {};

// Objects by their class. They may be null, but an editor that insisted on a check before every use of
// an engine object would be no help: destroyed objects are the exception.
template <class T>
struct LuaTypeOf<T*, std::enable_if_t<std::is_class_v<T>>> {
  static std::string Name(const ClassNames& classes) { return detail::LuaTypeName<T>(classes); }
};
template <class T>
struct LuaTypeOf<engine::Ref<T>> {
  static std::string Name(const ClassNames& classes) { return detail::LuaTypeName<T>(classes); }
};
template <class T>
struct LuaTypeOf<std::shared_ptr<T>> {
  static std::string Name(const ClassNames& classes) { return detail::LuaTypeName<T>(classes); }
};

template <class R, class... A>
struct LuaTypeOf<Function<R(A...)>> {
  static std::string Name(const ClassNames& classes) { return detail::FunctionTypeName<R, A...>(classes); }
};
template <class R, class... A>
struct LuaTypeOf<std::function<R(A...)>> {
  static std::string Name(const ClassNames& classes) { return detail::FunctionTypeName<R, A...>(classes); }
};

template <>
struct LuaTypeOf<Ref> {
  static std::string Name(const ClassNames&) { return "any"; }
};
template <>
struct LuaTypeOf<Table> {
  static std::string Name(const ClassNames&) { return "table"; }
};
// A function that pushes its results itself may push anything.
template <>
struct LuaTypeOf<Pushed> {
  static std::string Name(const ClassNames&) { return "any"; }
};

}  // namespace lua
