/*
 * Pairs a registry reference with the table's address. The address is read once, when the table is
 * wrapped, and stays valid because the reference keeps the table from being collected. GetField
 * and SetField run inside protected calls, so errors from metamethods come back as a status.
 */
#include "lua/table.h"

namespace lua {

namespace detail {
int GetField(lua_State* L) {
  lua_gettable(L, 1);
  return 1;
}
int SetField(lua_State* L) {
  lua_settable(L, 1);
  return 0;
}
}  // namespace detail

Table::Table(lua_State* L, int idx) {
  int type = lua_type(L, idx);
  if (type == LUA_TNIL || type == LUA_TNONE) return;
  if (type != LUA_TTABLE) throw TypeError(Expected(L, idx, "table"));
  ref_ = Ref(L, idx);
  pointer_ = lua_topointer(L, idx);
}

Table Table::Create(lua_State* L) {
  StackGuard guard(L);
  lua_newtable(L);
  Table table(L, -1);
  lua_pop(L, 1);
  return table;
}

Table Table::FromRef(Ref ref) {
  Table table;
  if (ref.IsNil()) return table;
  lua_State* L = ref.LiveState("lua::Table::FromRef");
  table.pointer_ = ref.Inspect(L, [](lua_State* S, int idx) {
    if (lua_type(S, idx) != LUA_TTABLE) throw TypeError(Expected(S, idx, "table"));
    return lua_topointer(S, idx);
  });
  table.ref_ = std::move(ref);
  return table;
}

Table Table::Globals(lua_State* L) {
  StackGuard guard(L);
  lua_pushglobaltable(L);
  Table table(L, -1);
  lua_pop(L, 1);
  return table;
}

Table Table::Clone() const {
  Table copy;
  copy.ref_ = ref_.Clone();
  // Cloning after the environment has closed gives a nil reference, so the address must be null as
  // well.
  copy.pointer_ = copy.ref_.IsNil() ? nullptr : pointer_;
  return copy;
}

namespace {
std::int32_t IdentityOf(const void* pointer) {
  auto bits = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(pointer));
  // Folds the high half into the low: 0x00007f1234567890 gives 0x34567890 ^ 0x7f12 = 0x34560782.
  // Different tables can therefore share a number.
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(bits ^ (bits >> 32)));
}
}  // namespace

std::int32_t Table::Identity() const {
  return IdentityOf(pointer_);
}

std::int32_t Table::IdentityAt(lua_State* L, int idx) {
  return lua_type(L, idx) == LUA_TTABLE ? IdentityOf(lua_topointer(L, idx)) : 0;
}

}  // namespace lua
