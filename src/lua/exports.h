// lua::Exports: the host types Lua may use, and lua::InstallHost, which makes them the global table Host.
#pragma once

#include <lua.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "lua/class.h"
#include "lua/class_info.h"
#include "lua/user_type.h"

namespace lua {

// Each subsystem describes its own types next to their code, in a registrar:
//
//   void RegisterStorageLua(lua::Exports& exports) {
//     exports.StaticClass("Crypt").Static("CryptSHA256String", &Crypt::CryptSHA256String);
//   }
//
// The application calls every registrar with lua::HostExports() at start-up, before the first
// environment gets InstallHost.
class Exports {
 public:
  using Registrar = void (*)(Exports&);

  // A class by its full dotted name; Bases are exported classes it derives from, whose members it
  // inherits and to which its objects convert. Asking again for the same name continues the same
  // description; the same name for another C++ type is an error.
  template <class T, class... Bases>
  lua::Class<T> Class(std::string fullName) {
    static_assert((std::is_base_of_v<Bases, T> && ...), "not a base class");
    detail::ClassInfo& info = Add(std::move(fullName), detail::KeyOf<T>(), typeid(T), detail::kIsEngine<T>);
    if constexpr (detail::kIsEngine<T>) {
      info.isInstance = [](const engine::Object* o) { return dynamic_cast<const T*>(o) != nullptr; };
    }
    (AddBase(info, detail::KeyOf<Bases>(), &Upcast<T, Bases>, typeid(Bases)), ...);
    return lua::Class<T>(info);
  }

  // A class of statics only (static functions and properties), without instances.
  lua::Class<void> StaticClass(std::string fullName);

  void Register(Registrar registrar) { registrar(*this); }

  const detail::ClassInfo* Find(std::string_view fullName) const;
  // Everything registered, excluded members too.
  const std::vector<std::shared_ptr<detail::ClassInfo>>& Classes() const { return classes_; }

  // A member that Lua must not reach, however its registrar describes it: {class, member} for every
  // overload of the name and a property of it, or {class, member, parameter types...} for the one
  // overload whose parameters (after a method's object) have these Lua types, as detail::LuaTypeName
  // names them ("string", "integer?", "Transform"). Consulted by InstallHost and the definition file, so
  // it applies to members registered before and after it. Throws std::invalid_argument for an entry
  // without a class and a member.
  using Exclusion = std::vector<std::string>;
  void Exclude(Exclusion entry);
  const std::vector<Exclusion>& Exclusions() const { return exclusions_; }
  // The classes as Lua gets them: without the excluded members (copies, when anything is excluded).
  std::vector<std::shared_ptr<detail::ClassInfo>> Exported() const;

 private:
  template <class T, class B>
  static void* Upcast(void* object) {
    return static_cast<B*>(static_cast<T*>(object));
  }
  detail::ClassInfo& Add(std::string fullName, const void* key, std::type_index type, bool engine);
  static void AddBase(detail::ClassInfo& info, const void* key, void* (*upcast)(void*),
                      const std::type_info& type);

  std::vector<std::shared_ptr<detail::ClassInfo>> classes_;
  std::vector<Exclusion> exclusions_;
};

// The class of that full name as installed in the environment of `L`, or null.
const detail::ClassInfo* InstalledClass(lua_State* L, std::string_view fullName);

// The process-wide registry that the subsystems fill at start-up.
Exports& HostExports();

// Builds the global table Host with a table for every namespace and class ("Zerun.Net.HttpClient" is
// Host.Zerun.Net.HttpClient), and the metatables of the classes' instances, leaving out the excluded
// members. Call it once per environment; `exports` may be dropped afterwards.
void InstallHost(lua_State* L, const Exports& exports = HostExports());

}  // namespace lua
