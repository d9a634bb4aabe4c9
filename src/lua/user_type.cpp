#include "lua/user_type.h"

#include <fmt/format.h>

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

void PushEngineObject(lua_State* L, engine::Object* object, const void* staticKey,
                      const std::type_info& type) {
  // The most derived exported class, so its members are reachable whatever pointer type pushed it.
  const void* key = staticKey;
  if (StateData* data = Data(L)) {
    auto found = data->keysByType.find(std::type_index(typeid(*object)));
    if (found != data->keysByType.end()) key = found->second;
  }
  if (!lua_checkstack(L, 3)) throw std::runtime_error("Lua stack overflow");
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, key) != LUA_TTABLE) {
    lua_pop(L, 1);
    PushMetatable(L, KeyOf<engine::Object>(), type);
  }
  void* memory = lua_newuserdatauv(L, sizeof(EngineBox), 0);
  new (memory) EngineBox(object);
  AttachMetatable(L);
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
