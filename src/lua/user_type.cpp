#include "lua/user_type.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/type_name.h"
#include "lua/boundary.h"
#include "lua/stack_guard.h"
#include "lua/state.h"

namespace lua::detail {

const char kClassKey = 0;

namespace {

// Left in a userdata after its finalizer ran, in case Lua code still reaches it from another finalizer.
class DeadBox final : public Box {
 public:
  explicit DeadBox(bool engine) : Box(engine) {}
  void* Object() noexcept override { return nullptr; }
};

}  // namespace

std::string Demangle(const std::type_info& type) {
  return engine::TypeName(type);
}

BoxAt ToBox(lua_State* L, int idx) {
  StackGuard guard(L);
  if (lua_type(L, idx) != LUA_TUSERDATA || !lua_getmetatable(L, idx)) return {};
  lua_rawgetp(L, -1, &kClassKey);
  const auto* cls = static_cast<const ClassInfo*>(lua_touserdata(L, -1));
  lua_pop(L, 2);
  if (cls == nullptr) return {};
  return {static_cast<Box*>(lua_touserdata(L, idx)), cls};
}

void* Upcast(const ClassInfo* cls, void* object, const void* key) {
  if (cls == nullptr || object == nullptr) return nullptr;
  if (cls->key == key) return object;
  for (const BaseLink& base : cls->bases) {
    if (void* found = Upcast(base.info, base.upcast(object), key)) return found;
  }
  return nullptr;
}

const ClassInfo* FindClass(lua_State* L, const void* key) {
  StackGuard guard(L);
  const ClassInfo* cls = nullptr;
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, key) == LUA_TTABLE) {
    lua_rawgetp(L, -1, &kClassKey);
    cls = static_cast<const ClassInfo*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return cls;
}

std::string ClassName(lua_State* L, const void* key, const std::type_info& type) {
  const ClassInfo* cls = FindClass(L, key);
  return cls != nullptr ? cls->name : Demangle(type);
}

void PushMetatable(lua_State* L, const void* key, const std::type_info& type) {
  if (!lua_checkstack(L, 3)) throw std::runtime_error("Lua stack overflow");
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, key) != LUA_TTABLE) {
    lua_pop(L, 1);
    throw std::runtime_error(fmt::format("type {} is not exported to Lua", Demangle(type)));
  }
}

void AttachMetatable(lua_State* L) {
  lua_insert(L, -2);
  lua_setmetatable(L, -2);
}

void FillFromTable(lua_State* L, int idx, const ClassInfo* cls, void* object) {
  StackGuard guard(L);
  idx = lua_absindex(L, idx);
  EnsureStack(L, 3);
  lua_pushnil(L);
  while (lua_next(L, idx) != 0) {
    if (lua_type(L, -2) != LUA_TSTRING) {
      std::string got = TypeNameAt(L, -2);
      lua_pop(L, 2);
      throw TypeError(fmt::format("{} has no field keyed by a {}", cls->name, got));
    }
    std::string_view field = lua_tostring(L, -2);
    // The field's declaring class may be a base: walk up with the object converted along.
    const Accessor* accessor = nullptr;
    void* target = nullptr;
    auto find = [&](auto& self, const ClassInfo* c, void* o) -> void {
      for (const PropertyInfo& property : c->properties) {
        if (property.name == field) {
          accessor = property.accessor.get();
          target = o;
          return;
        }
      }
      for (const BaseLink& base : c->bases) {
        if (accessor == nullptr && base.info != nullptr) self(self, base.info, base.upcast(o));
      }
    };
    find(find, cls, object);
    try {
      if (accessor == nullptr) throw TypeError(fmt::format("{} has no field '{}'", cls->name, field));
      if (!accessor->Writable())
        throw TypeError(fmt::format("field '{}' of {} is read-only", field, cls->name));
      try {
        accessor->Assign(L, target, lua_gettop(L));
      } catch (const TypeError& e) {
        throw TypeError(fmt::format("field '{}' of {}: {}", field, cls->name, e.what()));
      }
    } catch (...) {
      lua_pop(L, 2);
      throw;
    }
    lua_pop(L, 1);
  }
}

namespace {

// The number of exported classes between a class and the root of its exported bases.
int Depth(const ClassInfo& cls) {
  int depth = 0;
  for (const BaseLink& base : cls.bases) {
    if (base.info != nullptr) depth = std::max(depth, 1 + Depth(*base.info));
  }
  return depth;
}

// The key for objects of `dynamicType`, remembered per type.
const void* FindObjectClassKey(StateData* data, const engine::Object* object,
                               const std::type_info& dynamicType, const std::type_info& type) {
  auto found = data->keysByType.find(std::type_index(dynamicType));
  if (found != data->keysByType.end()) return found->second;
  // A C++ type that is not exported itself: the deepest exported class it is an instance of.
  const ClassInfo* best = nullptr;
  int bestDepth = -1;
  for (const auto& cls : data->classes) {
    if (cls->isInstance == nullptr || !cls->isInstance(object)) continue;
    int depth = Depth(*cls);
    if (depth > bestDepth) {
      best = cls.get();
      bestDepth = depth;
    }
  }
  if (best == nullptr)
    throw std::runtime_error(fmt::format("type {} is not exported to Lua", Demangle(type)));
  data->keysByType.emplace(std::type_index(dynamicType), best->key);
  return best->key;
}

// The registry key of the metatable an engine object gets: its most derived exported class, so that
// every member is reachable whatever pointer type pushed it, and the object's one Lua value is the same
// whichever pointer type pushed it first.
const void* ObjectClassKey(StateData* data, const engine::Object* object, const void* staticKey,
                           const std::type_info& type) {
  if (data == nullptr) return staticKey;
  const std::type_info& dynamicType = typeid(*object);
  if (&dynamicType == data->lastType) return data->lastKey;
  const void* key = FindObjectClassKey(data, object, dynamicType, type);
  data->lastType = &dynamicType;
  data->lastKey = key;
  return key;
}

// Pushes the identity cache: a table with weak values, so that it keeps no userdata alive.
void PushObjectCache(lua_State* L, StateData& data) {
  if (data.objectCache == LUA_NOREF) {
    lua_createtable(L, 0, 0);
    lua_createtable(L, 0, 1);
    lua_pushliteral(L, "v");
    lua_setfield(L, -2, "__mode");
    lua_setmetatable(L, -2);
    data.objectCache = luaL_ref(L, LUA_REGISTRYINDEX);
  }
  lua_rawgeti(L, LUA_REGISTRYINDEX, data.objectCache);
}

// Drops the entries of destroyed objects from the cache at `cache`: no push can ask for them again,
// while a collection would drop them only with their userdata, which Lua may hold long after. Run once
// as many objects were entered as the last run kept, it costs a constant per entry, and keeps the
// cache, and the collector's walks of it, about as large as the objects that live.
void DropDestroyed(lua_State* L, int cache, StateData& data) {
  std::size_t kept = 0;
  lua_pushnil(L);
  while (lua_next(L, cache) != 0) {
    auto* box = static_cast<Box*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (box->EngineObject() != nullptr) {
      ++kept;
    } else {
      lua_pushvalue(L, -1);
      lua_pushnil(L);
      lua_rawset(L, cache);  // clearing a field while traversing is allowed
    }
  }
  data.objectsEntered = 0;
  data.objectsKept = kept;
}

}  // namespace

void PushEngineObject(lua_State* L, engine::Object* object, const void* staticKey,
                      const std::type_info& type) {
  if (!lua_checkstack(L, 5)) throw std::runtime_error("Lua stack overflow");
  StateData* data = Data(L);
  if (data == nullptr) {
    // A state the binding did not make has no cache: a userdata of the pointer's class.
    PushMetatable(L, staticKey, type);
    new (lua_newuserdatauv(L, sizeof(EngineBox), 0)) EngineBox(object);
    AttachMetatable(L);
    return;
  }
  // Ids are never reused, so an entry can only ever answer for its own object; and they are given in
  // order, so an object younger than every object entered so far has no entry to look for.
  const std::uint64_t id = object->Id();
  PushObjectCache(L, *data);
  const int cache = lua_gettop(L);
  if (id <= data->newestObject) {
    if (lua_rawgeti(L, cache, static_cast<lua_Integer>(id)) == LUA_TUSERDATA) {
      lua_replace(L, cache);
      return;
    }
    lua_pop(L, 1);
  }
  // The class is found before the userdata is made, so that a class that is not exported throws
  // without leaving a box that nothing would destroy.
  const void* key = nullptr;
  try {
    key = ObjectClassKey(data, object, staticKey, type);
  } catch (...) {
    lua_settop(L, cache - 1);
    throw;
  }
  if (++data->objectsEntered > std::max<std::size_t>(1024, data->objectsKept)) DropDestroyed(L, cache, *data);
  new (lua_newuserdatauv(L, sizeof(EngineBox), 0)) EngineBox(object);
  lua_rawgetp(L, LUA_REGISTRYINDEX, key);  // the metatable of an installed class
  lua_setmetatable(L, -2);
  // The userdata is complete (its finalizer releases the box) before the cache may grow.
  lua_pushvalue(L, -1);
  lua_rawseti(L, cache, static_cast<lua_Integer>(id));
  data->newestObject = std::max(data->newestObject, id);
  lua_copy(L, -1, cache);
  lua_settop(L, cache);
}

int BoxGc(lua_State* L) {
  StackGuard guard(L);
  auto* box = static_cast<Box*>(lua_touserdata(L, 1));
  if (box == nullptr) return 0;
  bool engine = box->Engine();
  box->~Box();
  new (box) DeadBox(engine);
  return 0;
}

namespace {
int BoxToStringBody(lua_State* L) {
  StackGuard guard(L, 1);
  std::string name = TypeNameAt(L, 1);
  lua_pushlstring(L, name.data(), name.size());
  return 1;
}
}  // namespace

int BoxToString(lua_State* L) {
  return Guarded<&BoxToStringBody>(L);
}

int BoxEq(lua_State* L) {
  StackGuard guard(L, 1);
  BoxAt a = ToBox(L, 1);
  BoxAt b = ToBox(L, 2);
  bool equal = a.box != nullptr && b.box != nullptr && a.box->Engine() == b.box->Engine() &&
               (a.box->Engine() ? a.box->EngineObject() == b.box->EngineObject()
                                : a.box->Object() != nullptr && a.box->Object() == b.box->Object());
  lua_pushboolean(L, equal);
  return 1;
}

}  // namespace lua::detail

namespace lua {

std::size_t CachedObjectCount(lua_State* L) {
  StackGuard guard(L);
  detail::StateData* data = detail::Data(L);
  if (data == nullptr || data->objectCache == LUA_NOREF) return 0;
  if (!lua_checkstack(L, 3)) throw std::runtime_error("Lua stack overflow");
  lua_rawgeti(L, LUA_REGISTRYINDEX, data->objectCache);
  std::size_t count = 0;
  lua_pushnil(L);
  while (lua_next(L, -2) != 0) {
    ++count;
    lua_pop(L, 1);
  }
  lua_pop(L, 1);
  return count;
}

}  // namespace lua
