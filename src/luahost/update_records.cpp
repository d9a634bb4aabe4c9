#include "luahost/update_records.h"

namespace luahost {

namespace {

int CallRecord(lua_State* L) {
  lua_settop(L, 2);  // the record, dt
  lua_rawgeti(L, 1, 1);
  lua_rawgeti(L, 1, 2);
  lua_pushvalue(L, 2);
  lua_call(L, 2, 0);
  return 0;
}

}  // namespace

void PushNewUpdateRecord(lua_State* L) {
  lua_createtable(L, 2, 0);  // both slots in the array part: rewriting them never allocates
  if (luaL_newmetatable(L, "LuaManager.UpdateRecord")) {
    lua_pushcfunction(L, &CallRecord);
    lua_setfield(L, -2, "__call");
    lua_pushboolean(L, 0);
    lua_setfield(L, -2, "__metatable");
  }
  lua_setmetatable(L, -2);
}

}  // namespace luahost
