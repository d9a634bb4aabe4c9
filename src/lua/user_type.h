// Exported classes and engine objects as Lua userdata.
//   values (records)     copied into the userdata; built from a Lua table of the same fields too
//   std::shared_ptr<T>   shared with the userdata
//   engine::Ref<T>, T*   for T derived from engine::Object: the userdata holds an engine::Ref, so a
//                        destroyed object reads as null (and its members raise "object of type X is
//                        destroyed")
// A userdata of a derived class converts to its exported bases.
//
// One live engine object is one Lua value in each environment, so == , rawequal and table keys work:
// the first push makes its userdata, with the metatable of the object's most derived exported class,
// and enters it in the environment's identity cache, a table with weak values in the registry keyed by
// engine::Object::Id(); every later push, as whatever pointer or Ref type, answers that userdata. The
// cache keeps nothing alive: once Lua drops the userdata, a collection removes the entry, and the next
// push makes a new one. Ids are never reused, so an object made where a destroyed one lived gets a
// userdata of its own, while the old userdata keeps reading as null.
#pragma once

#include <cstddef>
#include <lua.hpp>
#include <memory>
#include <new>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>

#include "engine/object.h"
#include "lua/class_info.h"
#include "lua/convert.h"
#include "lua/type_error.h"

namespace lua {

namespace detail {

// The registry key of a class's metatable: one address per C++ type.
template <class T>
struct TypeKey {
  static constexpr char id = 0;
};
template <class T>
const void* KeyOf() {
  return &TypeKey<std::remove_cv_t<T>>::id;
}

template <class T>
inline constexpr bool kIsEngine = std::is_base_of_v<engine::Object, std::remove_cv_t<T>>;

template <class>
inline constexpr bool kDependentFalse = false;

// The block inside every userdata of an exported class.
class Box {
 public:
  explicit Box(bool engine) : engine_(engine) {}
  virtual ~Box() = default;
  Box(const Box&) = delete;
  Box& operator=(const Box&) = delete;

  // The held object as the C++ type of the userdata's class; null once it is gone.
  virtual void* Object() noexcept = 0;
  virtual engine::Object* EngineObject() noexcept { return nullptr; }
  // The owner, for shared holding; empty otherwise.
  virtual std::shared_ptr<void> Shared() const { return nullptr; }
  bool Engine() const { return engine_; }

 private:
  bool engine_;
};

// Lua aligns userdata memory only as far as its own types need.
union LuaAlignment {
  LUAI_MAXALIGN;
};

template <class T>
class ValueBox final : public Box {
 public:
  template <class... A>
  explicit ValueBox(A&&... args) : Box(false), value_(Make(std::forward<A>(args)...)) {}
  void* Object() noexcept override { return &value_; }

 private:
  // Records without constructors (Header and the like) are aggregates, which clang before version 16
  // cannot initialise from parentheses: they take braces.
  template <class... A>
  static T Make(A&&... args) {
    if constexpr (std::is_constructible_v<T, A...>) {
      return T(std::forward<A>(args)...);
    } else {
      return T{std::forward<A>(args)...};
    }
  }

  T value_;
};

template <class T>
class SharedBox final : public Box {
 public:
  explicit SharedBox(std::shared_ptr<T> object) : Box(false), object_(std::move(object)) {}
  void* Object() noexcept override { return const_cast<std::remove_cv_t<T>*>(object_.get()); }
  std::shared_ptr<void> Shared() const override {
    return std::const_pointer_cast<std::remove_cv_t<T>>(object_);
  }

 private:
  std::shared_ptr<T> object_;
};

class EngineBox final : public Box {
 public:
  explicit EngineBox(engine::Object* object) : Box(true), object_(object) {}
  void* Object() noexcept override { return object_.Get(); }
  engine::Object* EngineObject() noexcept override { return object_.Get(); }

 private:
  engine::Ref<engine::Object> object_;
};

// A userdata of ours and its class; both null for any other value.
struct BoxAt {
  Box* box = nullptr;
  const ClassInfo* cls = nullptr;
};
BoxAt ToBox(lua_State* L, int idx);

// The object of `box` (of class `cls`) as the class with `key`, when that is the class or a base.
void* Upcast(const ClassInfo* cls, void* object, const void* key);

// The installed class with `key` in this environment, or null.
const ClassInfo* FindClass(lua_State* L, const void* key);
// The Lua name of the class with `key`, or the C++ name of `type` when it is not exported.
std::string ClassName(lua_State* L, const void* key, const std::type_info& type);

// Pushes the metatable of the class with `key`; throws when the class is not exported.
void PushMetatable(lua_State* L, const void* key, const std::type_info& type);
// Gives the userdata on the top the metatable below it, and removes the metatable.
void AttachMetatable(lua_State* L);

// Sets the fields of `object` (of class `cls`) from the Lua table at idx.
void FillFromTable(lua_State* L, int idx, const ClassInfo* cls, void* object);

// Pushes the one Lua value of `object` (see above); `staticKey` and `type` are of the pointer type pushed.
void PushEngineObject(lua_State* L, engine::Object* object, const void* staticKey,
                      const std::type_info& type);

// A C++ type name for messages.
std::string Demangle(const std::type_info& type);

// True for exported classes and engine objects, which references point into the userdata for.
template <class D>
inline constexpr bool kIsUserType = std::is_class_v<D> &&
                                    (kIsEngine<D> || std::is_base_of_v<UserTypeConvert<D>, Convert<D>>);

// The registry field of a metatable that names its class (a light userdata: Lua code cannot forge it).
extern const char kClassKey;
// Metamethods of every exported class's instances.
int BoxGc(lua_State* L);
int BoxToString(lua_State* L);
int BoxEq(lua_State* L);

template <class T, class... A>
void PushNewValue(lua_State* L, A&&... args) {
  static_assert(alignof(ValueBox<T>) <= alignof(LuaAlignment), "over-aligned types cannot live in userdata");
  PushMetatable(L, KeyOf<T>(), typeid(T));
  void* memory = lua_newuserdatauv(L, sizeof(ValueBox<T>), 0);
  try {
    new (memory) ValueBox<T>(std::forward<A>(args)...);
  } catch (...) {
    lua_pop(L, 2);
    throw;
  }
  AttachMetatable(L);
}

// The box is made only after the userdata memory was had, so that a lack of it loses nothing.
template <class T>
void PushShared(lua_State* L, const std::shared_ptr<T>& object) {
  if (!object) {
    lua_pushnil(L);
    return;
  }
  PushMetatable(L, KeyOf<T>(), typeid(T));
  void* memory = lua_newuserdatauv(L, sizeof(SharedBox<T>), 0);
  new (memory) SharedBox<T>(object);
  AttachMetatable(L);
}

template <class T, class... A>
void PushNewShared(lua_State* L, A&&... args) {
  PushMetatable(L, KeyOf<T>(), typeid(T));
  void* memory = lua_newuserdatauv(L, sizeof(SharedBox<T>), 0);
  try {
    new (memory) SharedBox<T>(std::make_shared<T>(std::forward<A>(args)...));
  } catch (...) {
    lua_pop(L, 2);
    throw;
  }
  AttachMetatable(L);
}

// The object at idx as a T*: null for nil and for destroyed engine objects; TypeError for anything else.
template <class T>
T* CheckPointer(lua_State* L, int idx) {
  if (lua_isnoneornil(L, idx)) return nullptr;
  BoxAt at = ToBox(L, idx);
  if constexpr (kIsEngine<T>) {
    if (at.box != nullptr && at.box->Engine()) {
      engine::Object* object = at.box->EngineObject();
      if (object == nullptr) return nullptr;
      if (auto* typed = dynamic_cast<T*>(object)) return typed;
    }
  } else {
    if (at.box != nullptr && !at.box->Engine()) {
      void* object = at.box->Object();
      if (object == nullptr) return nullptr;
      if (void* typed = Upcast(at.cls, object, KeyOf<T>())) return static_cast<T*>(typed);
    }
  }
  throw TypeError(Expected(L, idx, ClassName(L, KeyOf<T>(), typeid(T))));
}

// The object at idx for a reference: never null. A destroyed object raises DestroyedError.
template <class T>
T& CheckReference(lua_State* L, int idx) {
  if (lua_isnoneornil(L, idx)) throw TypeError(Expected(L, idx, ClassName(L, KeyOf<T>(), typeid(T))));
  T* object = CheckPointer<T>(L, idx);
  if (object == nullptr) throw DestroyedError(TypeNameAt(L, idx));
  return *object;
}

// Values of exported classes that are not engine objects.
template <class T>
struct UserTypeConvert {
  static void Push(lua_State* L, const T& value) {
    static_assert(!kIsEngine<T>, "engine objects cross as T* or engine::Ref<T>, not by value");
    PushNewValue<T>(L, value);
  }
  static void Push(lua_State* L, T&& value) {
    static_assert(!kIsEngine<T>, "engine objects cross as T* or engine::Ref<T>, not by value");
    PushNewValue<T>(L, std::move(value));
  }
  static bool Is(lua_State* L, int idx) {
    if (lua_type(L, idx) == LUA_TTABLE) return true;
    BoxAt at = ToBox(L, idx);
    return at.box != nullptr && !at.box->Engine() && at.box->Object() != nullptr &&
           Upcast(at.cls, at.box->Object(), KeyOf<T>()) != nullptr;
  }
  static T Check(lua_State* L, int idx) {
    if (lua_type(L, idx) == LUA_TTABLE) return FromTable(L, idx);
    return T(CheckReference<T>(L, idx));
  }
  // A record from a Lua table with the same fields.
  static T FromTable(lua_State* L, int idx) {
    if constexpr (std::is_default_constructible_v<T>) {
      const ClassInfo* cls = FindClass(L, KeyOf<T>());
      if (cls == nullptr) throw TypeError(Expected(L, idx, ClassName(L, KeyOf<T>(), typeid(T))));
      T value{};
      FillFromTable(L, idx, cls, &value);
      return value;
    } else {
      throw TypeError(Expected(L, idx, ClassName(L, KeyOf<T>(), typeid(T))));
    }
  }
};

}  // namespace detail

// The entries of the identity cache of engine objects in the environment of `L`, for tests and
// diagnostics (it counts by walking the table).
std::size_t CachedObjectCount(lua_State* L);

template <class T>
struct Convert<T*, std::enable_if_t<std::is_class_v<T>>> {
  static void Push(lua_State* L, T* object) {
    if constexpr (detail::kIsEngine<T>) {
      if (object == nullptr) {
        lua_pushnil(L);
      } else {
        detail::PushEngineObject(L, const_cast<engine::Object*>(static_cast<const engine::Object*>(object)),
                                 detail::KeyOf<T>(), typeid(T));
      }
    } else {
      static_assert(detail::kDependentFalse<T>,
                    "only engine objects cross as pointers; push a value or a std::shared_ptr");
    }
  }
  static bool Is(lua_State* L, int idx) {
    try {
      detail::CheckPointer<std::remove_cv_t<T>>(L, idx);
      return true;
    } catch (const TypeError&) {
      return false;
    }
  }
  static T* Check(lua_State* L, int idx) { return detail::CheckPointer<std::remove_cv_t<T>>(L, idx); }
};

template <class T>
struct Convert<engine::Ref<T>> {
  static void Push(lua_State* L, const engine::Ref<T>& object) { Convert<T*>::Push(L, object.Get()); }
  static bool Is(lua_State* L, int idx) { return Convert<T*>::Is(L, idx); }
  static engine::Ref<T> Check(lua_State* L, int idx) { return engine::Ref<T>(Convert<T*>::Check(L, idx)); }
};

template <class T>
struct Convert<std::shared_ptr<T>> {
  static void Push(lua_State* L, const std::shared_ptr<T>& object) { detail::PushShared(L, object); }
  static bool Is(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return true;
    detail::BoxAt at = detail::ToBox(L, idx);
    return at.box != nullptr && at.box->Shared() != nullptr &&
           detail::Upcast(at.cls, at.box->Object(), detail::KeyOf<T>()) != nullptr;
  }
  static std::shared_ptr<T> Check(lua_State* L, int idx) {
    if (lua_isnoneornil(L, idx)) return nullptr;
    detail::BoxAt at = detail::ToBox(L, idx);
    if (at.box != nullptr) {
      if (std::shared_ptr<void> owner = at.box->Shared()) {
        if (void* typed = detail::Upcast(at.cls, at.box->Object(), detail::KeyOf<T>())) {
          return std::shared_ptr<T>(owner, static_cast<T*>(typed));
        }
      }
    }
    throw TypeError(Expected(L, idx, "shared " + detail::ClassName(L, detail::KeyOf<T>(), typeid(T))));
  }
};

}  // namespace lua
