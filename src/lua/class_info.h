// The description of one exported class, filled by lua::Class and turned into metatables by InstallHost.
#pragma once

#include <lua.hpp>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

namespace engine {
class Object;
}

namespace lua::detail {

// One bound C++ callable. Invoke reads its arguments from the stack (1..top) and pushes its results;
// it may throw, and runs only inside detail::Run.
class Callable {
 public:
  Callable(int minArgs, int maxArgs) : minArgs_(minArgs), maxArgs_(maxArgs) {}
  virtual ~Callable() = default;
  virtual int Invoke(lua_State* L) const = 0;
  int MinArgs() const { return minArgs_; }
  int MaxArgs() const { return maxArgs_; }

 private:
  int minArgs_;
  int maxArgs_;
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
