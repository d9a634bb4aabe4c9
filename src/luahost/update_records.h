// Update records: how a Lua component takes part in the LuaManager's update pass.
#pragma once

#include <lua.hpp>

namespace luahost {

// An update record is a table {function, first argument}: the pass calls record[1](record[2], dt), so
// that a Lua component's "Update" is called with its instance table with nothing in between; its owner
// rewrites the two slots when the component's binding changes. A record is callable itself (through its
// metatable's __call) wherever an update is called one by one.
//
// Pushes a new record with both slots nil. Raises Lua errors (a lack of memory): call it under
// protection.
void PushNewUpdateRecord(lua_State* L);

}  // namespace luahost
