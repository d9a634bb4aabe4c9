// LuaExportConfig: what the Lua binding exports, as data: the types, the shapes of Lua functions the host
// receives, the excluded members, and the member filter with its whitelist.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace lua {
class Exports;
}

// Every name is as Lua sees it: classes by their full names under Host ("Zerun.Net.LuaResponse"), and
// types in the annotation language of the definition file that `zerun-host defs` writes ("integer",
// "string", "Transform"); byte arrays are Lua strings, enums their numbers.
class LuaExportConfig {
 public:
  LuaExportConfig() = delete;

  // The types Lua may use: the host's own, in their order, then the host types marked for export on
  // the type, then the engine's and the packages' that the binding exports. Types not listed may be
  // exported too (the binding exports every type a subsystem registers).
  static const std::vector<std::string> LuaCallHost;

  // A shape of Lua function that the host receives as a host callable (a lua::Function).
  struct CallableShape {
    std::vector<std::string> arguments;
    std::string result;  // empty: none
  };
  // In their order; the tween library's callbacks and the engine's event action have the shapes of the
  // host's own callbacks, and appear again under them.
  static const std::vector<CallableShape> HostCallLua;

  // Members excluded from the binding: class, member, then the Lua types of the parameters that pick
  // one overload (none: every overload of the name, and a property of it).
  static const std::vector<std::vector<std::string>> BlackList;
  // Host members excluded by their own type's declaration rather than in the list above.
  static const std::vector<std::vector<std::string>> MarkedExcluded;

  // A member as the filter sees it.
  struct Member {
    std::string_view type;  // the full name of the declaring type
    std::string_view name;
    bool constructor = false;
  };
  // True when `member` is to be excluded: its type has a whitelist entry that does not name it.
  // Constructors and members of types without an entry are kept. Logs "裁剪 Method {0} {1} {2}" (type,
  // member, excluded) for each member of a type with an entry.
  static bool MethodFilter(const Member& member);
  // Builds the whitelist (logging "初始化裁剪 Whiltelist"); MethodFilter does it on first use.
  static void InitWhitelist();
  // Type name to the names of its members that are kept; empty until built.
  static std::map<std::string, std::set<std::string, std::less<>>, std::less<>> whitelist;

  // Makes `exports` leave out every member of BlackList and MarkedExcluded, in every environment
  // installed from it and in its definition file.
  static void Apply(lua::Exports& exports);
};
