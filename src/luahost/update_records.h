// The Lua side of the update pass: the loops that run the registered updates, and the update records
// through which Lua components take part in it.
#pragma once

#include <lua.hpp>

namespace luahost {

// An update record is a table {function, first argument}: the pass calls record[1](record[2], dt), so
// that a Lua component's "Update" is called with its instance table with nothing in between; its owner
// rewrites the two slots when the component's binding changes. A record is callable itself (through its
// metatable's __call) wherever an update is called one by one.
enum class UpdateHelper {
  // (list, count, dt): for i = 1, count do list[i][1](list[i][2], dt) end
  RunRecords = 1,
  // (list, count, dt): for i = 1, count do list[i](dt) end
  RunFunctions,
  // (f, dt): f(dt), the first slot of the record a plain update function takes in a list of records
  CallPlain,
  // the metatable of every update record
  RecordMetatable,
};

// Pushes a helper of the environment L belongs to, made on first use. Raises Lua errors (a lack of
// memory): call it under protection.
void PushUpdateHelper(lua_State* L, UpdateHelper helper);

// Pushes a new update record with both slots nil. Raises Lua errors, as above.
void PushNewUpdateRecord(lua_State* L);

}  // namespace luahost
