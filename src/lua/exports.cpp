/*
 * Keeps the registry of exported classes and builds from it the Lua tables under Host.
 * Registration goes through Add, AddBase and AddOverload, which refuse conflicts at once; Exclude
 * trims what Exported hands out; InstallHost then links bases, sorts the classes and makes their
 * metatables and class tables. The closures it installs hold plain pointers to Callable and
 * Accessor objects, so the state's data keeps the classes alive. Calls from Lua enter through
 * small C functions that pass a body to Run and hand a negative result to Raise.
 */
#include "lua/exports.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

#include "lua/boundary.h"
#include "lua/stack_guard.h"
#include "lua/state.h"

namespace lua {

namespace detail {
namespace {

// ---- Calls of bound functions ------------------------------------------------------------------
// Upvalues: 1 the Callable (light userdata) or a table of them by argument count, 2 the name,
// 3 (optional) the userdata that owns the Callable.

int CallBoundBody(lua_State* L, void*) {
  const Callable* callable = nullptr;
  if (lua_type(L, lua_upvalueindex(1)) == LUA_TTABLE) {
    // The object counts for a method, and CallConstructor has removed the class table, so count
    // matches the MinArgs() to MaxArgs() ranges the table was filled by. A count outside them
    // gives nil, hence a null callable.
    int count = lua_gettop(L);
    lua_rawgeti(L, lua_upvalueindex(1), count);
    callable = static_cast<const Callable*>(lua_touserdata(L, -1));
    lua_pop(L, 1);
    if (callable == nullptr) {
      throw std::runtime_error(
          fmt::format("no overload of '{}' takes {} arguments", lua_tostring(L, lua_upvalueindex(2)), count));
    }
  } else {
    callable = static_cast<const Callable*>(lua_touserdata(L, lua_upvalueindex(1)));
  }
  return callable->Invoke(L);
}

int CallBound(lua_State* L) {
  // Raise runs after Run has returned, when the C++ locals of the body are already destroyed.
  int n = Run(L, &CallBoundBody, nullptr);
  return n >= 0 ? n : Raise(L, n);
}

// __call of a class table: the table itself is not an argument of the constructor.
int CallConstructor(lua_State* L) {
  // Shifts the arguments down to index 1, so the overload is picked by the constructor's own
  // arguments: A(1, 2) arrives as three values and is looked up as 2.
  lua_remove(L, 1);
  return CallBound(L);
}

int OwnedCallableGc(lua_State* L) {
  StackGuard guard(L);
  using Owner = std::shared_ptr<const Callable>;
  // Lua frees the userdata's memory itself, so only the destructor runs, giving up this share of
  // the Callable.
  static_cast<Owner*>(lua_touserdata(L, 1))->~Owner();
  return 0;
}
// Only the address is used, as the registry key of the metatable that NewOwnedCallable shares
// among its userdata.
const char kOwnedCallableMeta = 0;

// ---- Members of instances and classes ----------------------------------------------------------

int GetBody(lua_State* L, void* accessor) {
  static_cast<const Accessor*>(accessor)->Get(L);
  return 1;
}

// What SetBody needs beside the Lua stack, passed through Run's single data pointer. A null
// accessor means no such property; className points into a string that the closure holds as an
// upvalue.
struct SetRequest {
  const Accessor* accessor;
  const char* className;
  bool isStatic;
};

std::string KeyText(lua_State* L, int idx) {
  // A key that is not a string is shown by its type; lua_tostring would turn a number into a
  // string in its stack slot.
  return lua_type(L, idx) == LUA_TSTRING ? std::string(lua_tostring(L, idx))
                                         : fmt::format("({})", TypeNameAt(L, idx));
}

// Expects the stack as Lua passes it to __newindex: the target, the key at 2 and the value at 3.
int SetBody(lua_State* L, void* data) {
  StackGuard guard(L);
  const auto* request = static_cast<const SetRequest*>(data);
  const char* kind = request->isStatic ? "static property" : "field";
  if (request->accessor == nullptr) {
    throw std::runtime_error(fmt::format("{} has no member '{}'", request->className, KeyText(L, 2)));
  }
  if (!request->accessor->Writable()) {
    throw std::runtime_error(
        fmt::format("{} '{}' of {} is read-only", kind, KeyText(L, 2), request->className));
  }
  try {
    request->accessor->Set(L, 3);
  } catch (const TypeError& e) {
    throw TypeError(fmt::format("{} '{}' of {}: {}", kind, KeyText(L, 2), request->className, e.what()));
  }
  return 0;
}

// __index of instances with properties. Upvalues: 1 methods, 2 accessors by name.
int InstanceIndex(lua_State* L) {
  lua_settop(L, 2);
  lua_pushvalue(L, 2);
  // Methods are looked up first, so a method hides a property of the same name when reading.
  if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TNIL) return 1;
  lua_pushvalue(L, 2);
  if (lua_rawget(L, lua_upvalueindex(2)) != LUA_TLIGHTUSERDATA) return 1;  // nil: no such member
  void* accessor = lua_touserdata(L, -1);
  lua_settop(L, 1);
  int n = Run(L, &GetBody, accessor);
  return n >= 0 ? n : Raise(L, n);
}

// __newindex of instances. Upvalues: 1 accessors by name, 2 the class name.
int InstanceNewIndex(lua_State* L) {
  lua_settop(L, 3);
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  // lua_touserdata gives null for the nil of an unknown key, which SetBody reports.
  SetRequest request{static_cast<const Accessor*>(lua_touserdata(L, -1)),
                     lua_tostring(L, lua_upvalueindex(2)), false};
  lua_pop(L, 1);
  int n = Run(L, &SetBody, &request);
  return n >= 0 ? n : Raise(L, n);
}

// __index of a class table: its static properties. Upvalue 1: accessors by name.
int StaticIndex(lua_State* L) {
  lua_settop(L, 2);
  if (lua_rawget(L, lua_upvalueindex(1)) != LUA_TLIGHTUSERDATA) return 1;
  void* accessor = lua_touserdata(L, -1);
  // A static getter has no object, so it starts with an empty stack.
  lua_settop(L, 0);
  int n = Run(L, &GetBody, accessor);
  return n >= 0 ? n : Raise(L, n);
}

// __newindex of a class table: static properties are set through their setters; other keys become
// plain fields of the table, as for any Lua table. Upvalues: 1 accessors by name, 2 the class name.
int StaticNewIndex(lua_State* L) {
  lua_settop(L, 3);
  lua_pushvalue(L, 2);
  lua_rawget(L, lua_upvalueindex(1));
  SetRequest request{static_cast<const Accessor*>(lua_touserdata(L, -1)),
                     lua_tostring(L, lua_upvalueindex(2)), true};
  lua_pop(L, 1);
  if (request.accessor == nullptr) {
    // The stack is again table, key, value, and the raw set stores the field without entering this
    // function a second time.
    lua_rawset(L, 1);
    return 0;
  }
  int n = Run(L, &SetBody, &request);
  return n >= 0 ? n : Raise(L, n);
}

int ClassToString(lua_State* L) {
  lua_pushvalue(L, lua_upvalueindex(1));
  return 1;
}

// ---- Building the tables -----------------------------------------------------------------------

void SetField(lua_State* L, int table, const char* name) {
  // A relative index would point elsewhere once the name is pushed, so it is made absolute first.
  // The raw set passes by any __newindex.
  table = lua_absindex(L, table);
  lua_pushstring(L, name);
  lua_insert(L, -2);
  lua_rawset(L, table);
}

// Pushes the Lua function of a member and all its overloads.
void PushMember(lua_State* L, const MemberInfo& member, const std::string& name, lua_CFunction entry) {
  StackGuard guard(L, 1);
  if (member.overloads.size() == 1) {
    lua_pushlightuserdata(L, const_cast<Callable*>(member.overloads.front().get()));
  } else {
    // By argument count; registration let no two overloads share one.
    lua_newtable(L);
    for (const auto& overload : member.overloads) {
      // An overload with optional arguments fills one slot for each count: MinArgs() 1 and
      // MaxArgs() 3 fill slots 1, 2 and 3.
      for (int count = overload->MinArgs(); count <= overload->MaxArgs(); ++count) {
        lua_pushlightuserdata(L, const_cast<Callable*>(overload.get()));
        lua_rawseti(L, -2, count);
      }
    }
  }
  lua_pushlstring(L, name.data(), name.size());
  lua_pushcclosure(L, entry, 2);
}

// Instance members of a class and its bases; a member of a derived class hides a base's of that name.
void Collect(const ClassInfo& cls, std::vector<const MemberInfo*>& methods,
             std::vector<const PropertyInfo*>& properties) {
  for (const MemberInfo& method : cls.methods) {
    auto same = [&](const MemberInfo* m) { return m->name == method.name; };
    if (std::none_of(methods.begin(), methods.end(), same)) methods.push_back(&method);
  }
  for (const PropertyInfo& property : cls.properties) {
    auto same = [&](const PropertyInfo* p) { return p->name == property.name; };
    if (std::none_of(properties.begin(), properties.end(), same)) properties.push_back(&property);
  }
  // The class goes in before its bases, depth first in the order of the links, so the first member
  // of a name wins and a base reached twice adds nothing. base.info must be set already, as
  // InstallHost does.
  for (const BaseLink& base : cls.bases) Collect(*base.info, methods, properties);
}

void PushAccessors(lua_State* L, const std::vector<const PropertyInfo*>& properties) {
  lua_createtable(L, 0, static_cast<int>(properties.size()));
  for (const PropertyInfo* property : properties) {
    lua_pushlightuserdata(L, const_cast<Accessor*>(property->accessor.get()));
    SetField(L, -2, property->name.c_str());
  }
}

// Pushes the metatable of the class's instances.
void PushInstanceMetatable(lua_State* L, const ClassInfo& cls) {
  StackGuard guard(L, 1);
  lua_createtable(L, 0, 9);
  lua_pushstring(L, cls.name.c_str());
  SetField(L, -2, "__name");
  lua_pushstring(L, cls.name.c_str());
  SetField(L, -2, "__metatable");  // getmetatable() gives the name; setmetatable() is refused
  lua_pushlightuserdata(L, const_cast<ClassInfo*>(&cls));
  lua_rawsetp(L, -2, &kClassKey);
  lua_pushcfunction(L, &BoxGc);
  SetField(L, -2, "__gc");
  lua_pushcfunction(L, &BoxToString);
  SetField(L, -2, "__tostring");
  lua_pushcfunction(L, &BoxEq);
  SetField(L, -2, "__eq");

  std::vector<const MemberInfo*> methods;
  std::vector<const PropertyInfo*> properties;
  Collect(cls, methods, properties);
  lua_createtable(L, 0, static_cast<int>(methods.size()));
  for (const MemberInfo* method : methods) {
    PushMember(L, *method, method->name, &CallBound);
    SetField(L, -2, method->name.c_str());
  }
  if (properties.empty()) {
    // Methods only: Lua looks them up in the table itself, without a call.
    SetField(L, -2, "__index");
  } else {
    PushAccessors(L, properties);
    lua_pushvalue(L, -1);
    lua_insert(L, -3);  // accessors, methods, accessors
    lua_pushcclosure(L, &InstanceIndex, 2);
    SetField(L, -3, "__index");
    lua_pushstring(L, cls.name.c_str());
    lua_pushcclosure(L, &InstanceNewIndex, 2);
    SetField(L, -2, "__newindex");
    return;
  }
  // With no properties this table is empty, and each assignment to an instance ends in SetBody's
  // error for a missing member.
  PushAccessors(L, properties);
  lua_pushstring(L, cls.name.c_str());
  lua_pushcclosure(L, &InstanceNewIndex, 2);
  SetField(L, -2, "__newindex");
}

// Finds or makes the table at `name` under the table at `host`, making namespaces on the way.
void PushClassTable(lua_State* L, int host, const std::string& name) {
  StackGuard guard(L, 1);
  lua_pushvalue(L, host);
  std::size_t start = 0;
  while (true) {
    std::size_t dot = name.find('.', start);
    std::string segment = name.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
    lua_pushstring(L, segment.c_str());
    // Raw access passes by the metatable that FillClassTable gave an enclosing class.
    int type = lua_rawget(L, -2);
    if (type == LUA_TNIL) {
      lua_pop(L, 1);
      lua_newtable(L);
      lua_pushstring(L, segment.c_str());
      lua_pushvalue(L, -2);
      lua_rawset(L, -4);
    } else if (type != LUA_TTABLE) {
      // Reached when, say, class A has a static function B and a class A.B is exported too.
      lua_pop(L, 2);
      throw std::logic_error(fmt::format("exported class {}: '{}' is already a {} member", name, segment,
                                         lua_typename(L, type)));
    }
    lua_remove(L, -2);
    if (dot == std::string::npos) return;
    start = dot + 1;
  }
}

// Takes the class table on the top of the stack and leaves it there. Statics are stored in the
// table itself, so Lua finds them without a call; static properties go through the metatable's
// __index and __newindex.
void FillClassTable(lua_State* L, const ClassInfo& cls) {
  StackGuard guard(L);
  for (const MemberInfo& member : cls.statics) {
    PushMember(L, member, member.name, &CallBound);
    SetField(L, -2, member.name.c_str());
  }
  lua_createtable(L, 0, 6);
  lua_pushstring(L, cls.name.c_str());
  SetField(L, -2, "__name");
  lua_pushstring(L, cls.name.c_str());
  SetField(L, -2, "__metatable");
  lua_pushstring(L, cls.name.c_str());
  lua_pushcclosure(L, &ClassToString, 1);
  SetField(L, -2, "__tostring");

  std::vector<const PropertyInfo*> properties;
  for (const PropertyInfo& property : cls.staticProperties) properties.push_back(&property);
  PushAccessors(L, properties);
  // One accessor table serves both closures: the copy goes to StaticIndex, the original with the
  // class name to StaticNewIndex.
  lua_pushvalue(L, -1);
  lua_pushcclosure(L, &StaticIndex, 1);
  SetField(L, -3, "__index");
  lua_pushstring(L, cls.name.c_str());
  lua_pushcclosure(L, &StaticNewIndex, 2);
  SetField(L, -2, "__newindex");
  if (!cls.constructors.overloads.empty()) {
    PushMember(L, cls.constructors, cls.name, &CallConstructor);
    SetField(L, -2, "__call");
  }
  lua_setmetatable(L, -2);
}

bool ValidName(const std::string& name) {
  if (name.empty() || name.front() == '.' || name.back() == '.') return false;
  return name.find("..") == std::string::npos;
}

// ---- Excluded members --------------------------------------------------------------------------

// The Lua types of an overload's parameters, a method's object left out.
std::vector<std::string> ParamTypes(const Callable& callable, bool method, const ClassNames& names) {
  std::vector<std::string> types;
  const auto& params = callable.Types().params;
  for (std::size_t i = method && !params.empty() ? 1 : 0; i < params.size(); ++i) {
    types.push_back(params[i].type(names));
  }
  return types;
}

// Drops from `members` what `exclusion` names: the whole member, or the overloads with its parameters.
void Prune(std::vector<MemberInfo>& members, const Exports::Exclusion& exclusion, bool method,
           const ClassNames& names) {
  // The entry is the class, the member, then parameter types: {"A", "f"} drops every overload of
  // f, {"A", "f", "string"} just those whose only parameter reads as string.
  const std::string& name = exclusion[1];
  const std::vector<std::string> params(exclusion.begin() + 2, exclusion.end());
  for (MemberInfo& member : members) {
    if (member.name != name) continue;
    std::erase_if(member.overloads, [&](const auto& overload) {
      return exclusion.size() == 2 || ParamTypes(*overload, method, names) == params;
    });
  }
  // A member without overloads would get an empty dispatch table, so it goes altogether.
  std::erase_if(members, [](const MemberInfo& member) { return member.overloads.empty(); });
}

void Prune(std::vector<PropertyInfo>& properties, const Exports::Exclusion& exclusion) {
  if (exclusion.size() != 2) return;  // properties have no parameters to pick one by
  std::erase_if(properties, [&](const PropertyInfo& property) { return property.name == exclusion[1]; });
}

}  // namespace

void AddOverload(const ClassInfo& cls, MemberInfo& member, std::shared_ptr<const Callable> callable) {
  // Calls pick their overload by the number of arguments (the object counts for methods), so an
  // overload that another already answers for would be unreachable there.
  for (const auto& other : member.overloads) {
    // The ranges overlap unless the larger minimum is above the smaller maximum: 1 to 2 and 3 to 4
    // give from 3, to 2 and pass; 1 to 3 and 3 to 4 share 3 and throw.
    int from = std::max(other->MinArgs(), callable->MinArgs());
    int to = std::min(other->MaxArgs(), callable->MaxArgs());
    if (from > to) continue;
    std::string what = &member == &cls.constructors ? std::string("constructors")
                                                    : fmt::format("overloads of '{}'", member.name);
    throw std::logic_error(fmt::format(
        "exported class {}: two {} take {} argument{}; overloads must differ in their number of arguments",
        cls.name, what, from, from == 1 ? "" : "s"));
  }
  member.overloads.push_back(std::move(callable));
}

// Leaves the userdata on the stack with an empty owner. The Callable must be put into the owner
// before FinishOwnedCallable, which reads the pointer out.
std::shared_ptr<const Callable>* NewOwnedCallable(lua_State* L) {
  StackGuard guard(L, 1);
  if (!lua_checkstack(L, 4)) throw std::runtime_error("Lua stack overflow");
  using Owner = std::shared_ptr<const Callable>;
  // Constructed before the metatable is set, so __gc meets a valid shared_ptr even when it stays
  // empty.
  auto* owner = new (lua_newuserdatauv(L, sizeof(Owner), 0)) Owner();
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kOwnedCallableMeta) != LUA_TTABLE) {
    lua_pop(L, 1);
    lua_createtable(L, 0, 1);
    lua_pushcfunction(L, &OwnedCallableGc);
    SetField(L, -2, "__gc");
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kOwnedCallableMeta);
  }
  lua_setmetatable(L, -2);
  return owner;
}

// Replaces the userdata on the top of the stack by the function. As the third upvalue the userdata
// lives as long as the function, and with it the Callable behind the light pointer.
void FinishOwnedCallable(lua_State* L, const char* name) {
  StackGuard guard(L);
  const auto* owner = static_cast<const std::shared_ptr<const Callable>*>(lua_touserdata(L, -1));
  lua_pushlightuserdata(L, const_cast<Callable*>(owner->get()));
  lua_pushstring(L, name);
  lua_rotate(L, -3, -1);  // the callable, the name, the owner
  lua_pushcclosure(L, &CallBound, 3);
}

void NameParams(const ClassInfo& cls, const std::string& member, Callable& callable, ParamNames names,
                bool method) {
  const std::size_t all = callable.Types().params.size();
  // A method's types include its object, which takes no name: three types need two names.
  const std::size_t params = method && all > 0 ? all - 1 : all;
  if (names.size() != params) {
    throw std::logic_error(fmt::format("exported class {}: '{}' has {} parameter{}, but {} name{} given",
                                       cls.name, member, params, params == 1 ? "" : "s", names.size(),
                                       names.size() == 1 ? " is" : "s are"));
  }
  for (const std::string& name : names) {
    if (!IsLuaName(name)) {
      throw std::logic_error(fmt::format("exported class {}: '{}' is no Lua name for a parameter of '{}'",
                                         cls.name, name, member));
    }
  }
  callable.SetParamNames(std::move(names));
}

}  // namespace detail

// Registering the same name, key and type again gives back the existing entry, so more members can
// be added to it. Another key or type under that name throws, as does a second name for a key; a
// null key, as StaticClass passes, may occur under many names.
detail::ClassInfo& Exports::Add(std::string fullName, const void* key, std::type_index type, bool engine) {
  if (!detail::ValidName(fullName))
    throw std::invalid_argument("exported class name '" + fullName + "' is invalid");
  for (const auto& cls : classes_) {
    if (cls->name == fullName) {
      if (cls->key != key || cls->type != type) {
        throw std::logic_error("exported class " + fullName + " is already registered for another C++ type");
      }
      return *cls;
    }
    if (key != nullptr && cls->key == key) {
      throw std::logic_error("C++ type of " + fullName + " is already exported as " + cls->name);
    }
  }
  // The vector holds shared_ptrs, so the returned reference stays good when it grows.
  return *classes_.emplace_back(std::make_shared<detail::ClassInfo>(std::move(fullName), key, type, engine));
}

void Exports::AddBase(detail::ClassInfo& info, const void* key, void* (*upcast)(void*),
                      const std::type_info& type) {
  for (const detail::BaseLink& base : info.bases) {
    if (base.key == key) return;
  }
  // InstallHost resolves the link by its key, so a base may be registered after the class. The
  // readable type name serves its error when the base is missing.
  info.bases.push_back({key, upcast, detail::Demangle(type)});
}

void Exports::Exclude(Exclusion entry) {
  if (entry.size() < 2 || entry[0].empty() || entry[1].empty()) {
    throw std::invalid_argument("an excluded member needs its class and its name");
  }
  exclusions_.push_back(std::move(entry));
}

std::vector<std::shared_ptr<detail::ClassInfo>> Exports::Exported() const {
  // Without exclusions the registry's own ClassInfo objects are shared, not copied.
  if (exclusions_.empty()) return classes_;
  const ClassNames names(classes_);
  std::vector<std::shared_ptr<detail::ClassInfo>> exported;
  exported.reserve(classes_.size());
  for (const auto& cls : classes_) {
    // Every class is copied, so that an environment's classes, and the base links between them, are its own.
    auto copy = std::make_shared<detail::ClassInfo>(*cls);
    for (const Exclusion& exclusion : exclusions_) {
      if (exclusion[0] != copy->name) continue;
      detail::Prune(copy->methods, exclusion, true, names);
      detail::Prune(copy->statics, exclusion, false, names);
      detail::Prune(copy->properties, exclusion);
      detail::Prune(copy->staticProperties, exclusion);
    }
    exported.push_back(std::move(copy));
  }
  return exported;
}

lua::Class<void> Exports::StaticClass(std::string fullName) {
  return lua::Class<void>(Add(std::move(fullName), nullptr, typeid(void), false));
}

const detail::ClassInfo* Exports::Find(std::string_view fullName) const {
  for (const auto& cls : classes_) {
    if (cls->name == fullName) return cls.get();
  }
  return nullptr;
}

const detail::ClassInfo* InstalledClass(lua_State* L, std::string_view fullName) {
  detail::StateData* data = detail::Data(L);
  if (data == nullptr) return nullptr;
  auto found = data->classesByName.find(fullName);
  return found != data->classesByName.end() ? found->second : nullptr;
}

Exports& HostExports() {
  // Made on the first call, so registrations from static initialisers of other source files find
  // it ready whatever their order.
  static Exports exports;
  return exports;
}

void InstallHost(lua_State* L, const Exports& exports) {
  detail::StateData* data = detail::Data(L);
  if (data == nullptr) throw std::logic_error("InstallHost: the Lua state was not made by lua::State");
  StackGuard guard(L);
  int top = lua_gettop(L);
  try {
    std::vector<std::shared_ptr<detail::ClassInfo>> sorted = exports.Exported();
    // Bases are linked in a separate pass once every key is known, so a class may come before its
    // base. The links must be set before PushInstanceMetatable, whose Collect follows them.
    std::unordered_map<const void*, detail::ClassInfo*> byKey;
    for (const auto& cls : sorted) {
      if (cls->key != nullptr) byKey[cls->key] = cls.get();
    }
    for (const auto& cls : sorted) {
      for (detail::BaseLink& base : cls->bases) {
        auto found = byKey.find(base.key);
        if (found == byKey.end()) {
          throw std::logic_error(
              fmt::format("exported class {}: its base class {} is not exported", cls->name, base.typeName));
        }
        base.info = found->second;
      }
    }
    // A class comes before the classes nested in it ("A" < "A.B").
    std::sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a->name < b->name; });

    if (!lua_checkstack(L, 12)) throw std::runtime_error("Lua stack overflow");
    lua_newtable(L);
    int host = lua_gettop(L);
    for (const auto& cls : sorted) {
      if (cls->key != nullptr) {
        detail::PushInstanceMetatable(L, *cls);
        // Kept in the registry under the class's key; a class with a null key has no instances and
        // gets no such metatable.
        lua_rawsetp(L, LUA_REGISTRYINDEX, cls->key);
      }
      detail::PushClassTable(L, host, cls->name);
      detail::FillClassTable(L, *cls);
      lua_pop(L, 1);
    }
    lua_pushglobaltable(L);
    lua_pushvalue(L, host);
    // Set after all class tables are built, so a failure above leaves the global Host as it was.
    detail::SetField(L, -2, "Host");
    for (const auto& cls : sorted) {
      // Takes a share of each class, because the metatables and closures hold only plain pointers
      // into it.
      data->classes.push_back(cls);
      data->classesByName.emplace(data->classes.back()->name, data->classes.back().get());
      if (cls->key != nullptr) data->keysByType.insert_or_assign(cls->type, cls->key);
    }
    data->lastType = nullptr;
  } catch (...) {
    // Drops whatever was half built from the stack before the exception goes on.
    lua_settop(L, top);
    throw;
  }
  lua_settop(L, top);
}

}  // namespace lua
