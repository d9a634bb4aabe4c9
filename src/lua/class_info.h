// The description of one exported class, filled by lua::Class and turned into metatables by InstallHost.
#pragma once

#include <lua.hpp>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "lua/lua_type_name.h"

namespace engine {
class Object;
}

namespace lua::detail {

// What Lua passes to a bound callable and gets back, from its C++ signature: for the definition file
// of Lua editors, and for telling overloads apart by the types of their parameters.
struct CallableTypes {
  struct Param {
    LuaTypeFn type;
    bool acceptsNil;  // nil (or nothing, at the end) is its empty value
  };
  std::vector<Param> params;       // in order; a method's object is the first
  LuaTypeFn result = nullptr;      // null: no result
  std::vector<std::string> names;  // the parameters' names, when registration gave them (never the object's)
};

// One bound C++ callable. Invoke reads its arguments from the stack (1..top) and pushes its results;
// it may throw, and runs only inside detail::Run.
class Callable {
 public:
  Callable(int minArgs, int maxArgs, CallableTypes types = {})
      : minArgs_(minArgs), maxArgs_(maxArgs), types_(std::move(types)) {}
  virtual ~Callable() = default;
  virtual int Invoke(lua_State* L) const = 0;
  int MinArgs() const { return minArgs_; }
  int MaxArgs() const { return maxArgs_; }
  const CallableTypes& Types() const { return types_; }
  void SetParamNames(std::vector<std::string> names) { types_.names = std::move(names); }

 private:
  int minArgs_;
  int maxArgs_;
  CallableTypes types_;
};

// One property or field. Instance members find their object at stack index 1.
class Accessor {
 public:
  virtual ~Accessor() = default;
  // Pushes the value.
  virtual void Get(lua_State* L) const = 0;
  virtual bool Writable() const = 0;
  // Sets the value from the stack at `valueIdx`.
  virtual void Set(lua_State* L, int valueIdx) const = 0;
  // Sets the value on `object` (of the declaring class) directly: records built from Lua tables.
  virtual void Assign(lua_State* L, void* object, int valueIdx) const = 0;
  // The value's type as Lua sees it; null when unknown.
  virtual LuaTypeFn Type() const { return nullptr; }
};

struct ClassInfo;

struct BaseLink {
  const void* key;
  void* (*upcast)(void*);
  std::string typeName;             // for messages
  const ClassInfo* info = nullptr;  // found when the classes are installed
};

struct MemberInfo {
  std::string name;
  std::vector<std::shared_ptr<const Callable>> overloads;  // told apart by argument count
};

struct PropertyInfo {
  std::string name;
  std::shared_ptr<const Accessor> accessor;
};

struct ClassInfo {
  ClassInfo(std::string fullName, const void* typeKey, std::type_index cppType, bool isEngine)
      : name(std::move(fullName)), key(typeKey), type(cppType), engine(isEngine) {}

  std::string name;  // full dotted name, "Zerun.Net.HttpClient"
  const void* key;   // registry key of the instance metatable; null for a class of statics only
  std::type_index type;
  bool engine;  // an engine::Object: held by engine::Ref
  // For engine classes: whether an object is an instance of the class (a dynamic_cast).
  bool (*isInstance)(const engine::Object*) = nullptr;
  std::vector<BaseLink> bases;
  std::vector<MemberInfo> methods;
  std::vector<MemberInfo> statics;
  std::vector<PropertyInfo> properties;
  std::vector<PropertyInfo> staticProperties;
  MemberInfo constructors{"new", {}};
};

}  // namespace lua::detail
