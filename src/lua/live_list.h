// Host lists that Lua changes in place: the fields that lua::Class::ListField exports.
//
//   list[i]                  element i, counting from 1; nil past the end
//   list[i] = v              replaces element i; list[#list + 1] = v appends; list[#list] = nil removes
//                            the last element (so table.insert and table.remove work on lists too)
//   #list, list.Count        the length
//   ipairs(list), pairs(list) the elements in order
//   list:Add(v)              appends
//   list:Insert(i, v)        inserts before element i (i = #list + 1 appends)
//   list:RemoveAt(i)         removes element i
//   list:Remove(v)           removes the first element equal to v; true when there was one
//   list:Contains(v), list:IndexOf(v)   whether v is in the list, and where first (nil when not)
//   list:Clear()
//   obj.field = {a, b}       replaces the whole list with a sequence (or another list's elements)
//
// A list is a view of its owner's field: it keeps the owner's Lua value alive, and once an engine
// object that owns it is destroyed, using it raises "object of type X is destroyed". Elements cross as
// values: list[1].x = 3 changes a copy; write the element back with list[1] = v.
#pragma once

#include <concepts>
#include <cstddef>
#include <lua.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

#include "lua/class_info.h"
#include "lua/convert.h"
#include "lua/lua_type_name.h"
#include "lua/stack_guard.h"
#include "lua/type_error.h"
#include "lua/user_type.h"

namespace lua::detail {

// What the list metamethods need of one list field, whatever its element type.
class ListAccess : public Accessor {
 public:
  // The list of the owner at `ownerIdx`: throws TypeError for another value, DestroyedError for a
  // destroyed engine object.
  virtual void* Resolve(lua_State* L, int ownerIdx) const = 0;
  virtual std::size_t Size(const void* list) const = 0;
  // Element i, counting from 0.
  virtual void PushElement(lua_State* L, const void* list, std::size_t i) const = 0;
  virtual void SetElement(lua_State* L, void* list, std::size_t i, int valueIdx) const = 0;
  virtual void InsertElement(lua_State* L, void* list, std::size_t i, int valueIdx) const = 0;
  virtual void EraseElement(void* list, std::size_t i) const = 0;
  virtual void Clear(void* list) const = 0;
  // Where the first element equal to the value at `valueIdx` is; throws when elements can't be compared.
  virtual std::optional<std::size_t> Find(lua_State* L, const void* list, int valueIdx) const = 0;
  // The elements' type as Lua knows it, for messages.
  virtual std::string ElementName(lua_State* L) const = 0;

  void Get(lua_State* L) const override;
  bool Writable() const override { return true; }
};

// Pushes a list view of the owner at `ownerIdx`.
void PushList(lua_State* L, const ListAccess& access, int ownerIdx);

// The elements of the value at `idx` (a sequence, or another list view) as a vector of V.
template <class V>
std::vector<V> CheckListValue(lua_State* L, int idx);

template <class T, class V, class C>
class ListAccessor final : public ListAccess {
 public:
  using List = std::vector<V>;
  explicit ListAccessor(List C::*member) : member_(member) {}

  LuaTypeFn Type() const override { return &LuaTypeName<List>; }

  void* Resolve(lua_State* L, int ownerIdx) const override {
    T* owner = CheckPointer<T>(L, ownerIdx);
    if (owner == nullptr) throw DestroyedError(TypeNameAt(L, ownerIdx));
    return &(owner->*member_);
  }
  std::size_t Size(const void* list) const override { return Of(list).size(); }
  void PushElement(lua_State* L, const void* list, std::size_t i) const override {
    Convert<V>::Push(L, Of(list)[i]);
  }
  void SetElement(lua_State* L, void* list, std::size_t i, int valueIdx) const override {
    Of(list)[i] = Element(L, valueIdx);
  }
  void InsertElement(lua_State* L, void* list, std::size_t i, int valueIdx) const override {
    V value = Element(L, valueIdx);
    Of(list).insert(Of(list).begin() + static_cast<std::ptrdiff_t>(i), std::move(value));
  }
  void EraseElement(void* list, std::size_t i) const override {
    Of(list).erase(Of(list).begin() + static_cast<std::ptrdiff_t>(i));
  }
  void Clear(void* list) const override { Of(list).clear(); }
  std::optional<std::size_t> Find(lua_State* L, const void* list, int valueIdx) const override {
    if constexpr (std::equality_comparable<V>) {
      if (!Convert<V>::Is(L, valueIdx)) return std::nullopt;  // of another type: equal to none
      V value = Convert<V>::Check(L, valueIdx);
      const List& elements = Of(list);
      for (std::size_t i = 0; i < elements.size(); ++i) {
        if (elements[i] == value) return i;
      }
      return std::nullopt;
    } else {
      throw TypeError("elements of a list of " + ElementName(L) + " cannot be compared");
    }
  }
  std::string ElementName(lua_State* L) const override {
    if constexpr (std::is_same_v<V, bool>) {
      return "boolean";
    } else if constexpr (std::is_integral_v<V>) {
      return "integer";
    } else if constexpr (std::is_arithmetic_v<V>) {
      return "number";
    } else if constexpr (std::is_same_v<V, std::string>) {
      return "string";
    } else if constexpr (std::is_class_v<V>) {
      return ClassName(L, KeyOf<V>(), typeid(V));
    } else {
      return Demangle(typeid(V));
    }
  }

  void Set(lua_State* L, int valueIdx) const override {
    StackGuard guard(L);
    List values = CheckListValue<V>(L, valueIdx);
    *static_cast<List*>(Resolve(L, 1)) = std::move(values);
  }
  void Assign(lua_State* L, void* object, int valueIdx) const override {
    StackGuard guard(L);
    static_cast<T*>(object)->*member_ = CheckListValue<V>(L, valueIdx);
  }

 private:
  static List& Of(void* list) { return *static_cast<List*>(list); }
  static const List& Of(const void* list) { return *static_cast<const List*>(list); }
  V Element(lua_State* L, int valueIdx) const {
    try {
      return Convert<V>::Check(L, valueIdx);
    } catch (const TypeError& e) {
      throw TypeError("list of " + ElementName(L) + ": " + e.what());
    }
  }

  List C::*member_;
};

// A list view at idx: its access and the owner's list; nulls for anything else.
struct ListAt {
  const ListAccess* access = nullptr;
  void* list = nullptr;
};
ListAt ToList(lua_State* L, int idx);

template <class V>
std::vector<V> CheckListValue(lua_State* L, int idx) {
  ListAt other = ToList(L, idx);
  if (other.access == nullptr) return Convert<std::vector<V>>::Check(L, idx);
  // Another list's elements, through Lua values, whatever its element type.
  std::vector<V> values;
  const std::size_t size = other.access->Size(other.list);
  values.reserve(size);
  EnsureStack(L, 2);
  for (std::size_t i = 0; i < size; ++i) {
    other.access->PushElement(L, other.list, i);
    try {
      values.push_back(Convert<V>::Check(L, -1));
    } catch (...) {
      lua_pop(L, 1);
      throw;
    }
    lua_pop(L, 1);
  }
  return values;
}

}  // namespace lua::detail
