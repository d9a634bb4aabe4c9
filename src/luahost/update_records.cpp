#include "luahost/update_records.h"

#include <cstring>

namespace luahost {

namespace {

// Lua calls Lua functions for less than a call from C costs, which a frame of a thousand component
// updates feels; the loops read each entry as a plain Lua loop over the same list would.
constexpr const char* kHelpers = R"(
  local function runRecords(list, count, dt)
    for i = 1, count do
      local record = list[i]
      record[1](record[2], dt)
    end
  end
  local function runFunctions(list, count, dt)
    for i = 1, count do list[i](dt) end
  end
  local function callPlain(f, dt) return f(dt) end
  local recordMetatable = {
    __call = function(record, dt) return record[1](record[2], dt) end,
    __metatable = false,
  }
  return {runRecords, runFunctions, callPlain, recordMetatable}
)";
const char kHelpersKey = 0;

}  // namespace

void PushUpdateHelper(lua_State* L, UpdateHelper helper) {
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kHelpersKey) != LUA_TTABLE) {
    lua_pop(L, 1);
    if (luaL_loadbufferx(L, kHelpers, std::strlen(kHelpers), "=LuaManager", "t") != LUA_OK) lua_error(L);
    lua_call(L, 0, 1);
    lua_pushvalue(L, -1);
    lua_rawsetp(L, LUA_REGISTRYINDEX, &kHelpersKey);
  }
  lua_rawgeti(L, -1, static_cast<lua_Integer>(helper));
  lua_remove(L, -2);
}

void PushNewUpdateRecord(lua_State* L) {
  lua_createtable(L, 2, 0);  // both slots in the array part: rewriting them never allocates
  PushUpdateHelper(L, UpdateHelper::RecordMetatable);
  lua_setmetatable(L, -2);
}

}  // namespace luahost
