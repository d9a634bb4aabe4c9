/*
 * Gives Lua a userdata view of a host vector. A view holds only a pointer to its ListAccess, with
 * the owner in its user value. Every operation on a view goes through Self and ToList, which
 * resolve the owner again, so no vector pointer outlives a call and a destroyed owner is noticed
 * at the next use. Lua's positions from 1 are turned into positions from 0 here, and bounds are
 * checked here too, because the ListAccess methods index the vector unchecked.
 */
#include "lua/live_list.h"

#include <fmt/format.h>

#include "lua/boundary.h"

namespace lua::detail {

namespace {

// The variable's address is the registry key; its value is never read.
const char kListMetaKey = 0;

// The access is borrowed, so it must outlive the views made with it. There is nothing to destroy,
// which is why the metatable has no __gc.
struct ListBox {
  const ListAccess* access;
};

// Null for anything but a list view. Before the first view exists the registry holds nil under the
// key, which equals no metatable, so the answer is still null.
ListBox* ListBoxAt(lua_State* L, int idx) {
  if (lua_type(L, idx) != LUA_TUSERDATA || !lua_getmetatable(L, idx)) return nullptr;
  lua_rawgetp(L, LUA_REGISTRYINDEX, &kListMetaKey);
  bool ours = lua_rawequal(L, -1, -2);
  lua_pop(L, 2);
  return ours ? static_cast<ListBox*>(lua_touserdata(L, idx)) : nullptr;
}

// The list of the view at 1, with its access.
ListAt Self(lua_State* L) {
  ListAt at = ToList(L, 1);
  if (at.access == nullptr) throw TypeError(Expected(L, 1, "list"));
  return at;
}

// A Lua index (from 1) of the value at idx, as a position from 0 within [0, limit].
std::size_t Position(lua_State* L, int idx, std::size_t limit, const char* what) {
  if (!lua_isinteger(L, idx)) throw TypeError(Expected(L, idx, "integer index"));
  lua_Integer index = lua_tointeger(L, idx);
  // One past the end is allowed: with 3 elements, 1 to 4 pass and become 0 to 3, where 3 means
  // append. Callers that need an existing element must rule that out themselves.
  if (index < 1 || static_cast<lua_Unsigned>(index) > limit + 1) {
    throw std::out_of_range(fmt::format("list {} {} is out of range (the list has {} element{})", what, index,
                                        limit, limit == 1 ? "" : "s"));
  }
  return static_cast<std::size_t>(index - 1);
}

int Index(lua_State* L) {
  ListAt at = Self(L);
  if (lua_type(L, 2) == LUA_TNUMBER) {
    // A float key, even 2.0, becomes 0 and so reads as nil.
    lua_Integer index = lua_isinteger(L, 2) ? lua_tointeger(L, 2) : 0;
    if (index < 1 || static_cast<lua_Unsigned>(index) > at.access->Size(at.list)) {
      lua_pushnil(L);
    } else {
      at.access->PushElement(L, at.list, static_cast<std::size_t>(index - 1));
    }
    return 1;
  }
  if (lua_type(L, 2) == LUA_TSTRING) {
    if (std::string_view(lua_tostring(L, 2)) == "Count") {
      lua_pushinteger(L, static_cast<lua_Integer>(at.access->Size(at.list)));
      return 1;
    }
    // Methods sit in the metatable's own "methods" table; an unknown name gives nil, not an error.
    lua_getmetatable(L, 1);
    lua_pushliteral(L, "methods");
    lua_rawget(L, -2);
    lua_pushvalue(L, 2);
    lua_rawget(L, -2);
    return 1;
  }
  lua_pushnil(L);
  return 1;
}

int NewIndex(lua_State* L) {
  ListAt at = Self(L);
  const std::size_t size = at.access->Size(at.list);
  std::size_t i = Position(L, 2, size, "index");
  // With 3 elements, list[3] = nil erases, list[4] = nil does nothing and list[2] = nil throws.
  if (lua_isnil(L, 3)) {
    // Only the last element can go: a list has no holes.
    if (i + 1 == size) {
      at.access->EraseElement(at.list, i);
    } else if (i != size) {
      throw std::invalid_argument(fmt::format(
          "list index {}: only the last element can be set to nil (the list has {})", i + 1, size));
    }
    return 0;
  }
  if (i == size) {
    at.access->InsertElement(L, at.list, i, 3);
  } else {
    at.access->SetElement(L, at.list, i, 3);
  }
  return 0;
}

int Length(lua_State* L) {
  ListAt at = Self(L);
  lua_pushinteger(L, static_cast<lua_Integer>(at.access->Size(at.list)));
  return 1;
}

// The size is read again at each step, so a list that shrinks during the loop just ends it sooner.
// Removing element 2 while visiting it moves the old element 3 to 2, and the loop goes on at 3,
// skipping it.
int Next(lua_State* L) {
  ListAt at = Self(L);
  lua_Integer index = lua_tointeger(L, 2) + 1;
  if (index < 1 || static_cast<lua_Unsigned>(index) > at.access->Size(at.list)) return 0;
  lua_pushinteger(L, index);
  at.access->PushElement(L, at.list, static_cast<std::size_t>(index - 1));
  return 2;
}

// Self is called only for its checks, so a bad value or destroyed owner raises before the loop
// starts.
int Pairs(lua_State* L) {
  Self(L);
  lua_pushcfunction(L, &Guarded<&Next>);
  lua_pushvalue(L, 1);
  lua_pushinteger(L, 0);
  return 3;
}

int ToString(lua_State* L) {
  ListAt at = Self(L);
  std::string text = fmt::format("list of {} ({})", at.access->ElementName(L), at.access->Size(at.list));
  lua_pushlstring(L, text.data(), text.size());
  return 1;
}

int Add(lua_State* L) {
  ListAt at = Self(L);
  at.access->InsertElement(L, at.list, at.access->Size(at.list), 2);
  return 0;
}

int Insert(lua_State* L) {
  ListAt at = Self(L);
  at.access->InsertElement(L, at.list, Position(L, 2, at.access->Size(at.list), "position"), 3);
  return 0;
}

int RemoveAt(lua_State* L) {
  ListAt at = Self(L);
  const std::size_t size = at.access->Size(at.list);
  std::size_t i = Position(L, 2, size, "index");
  // Position lets one past the end through for appending, but there is no element there to erase.
  if (i == size)
    throw std::out_of_range(fmt::format("list index {} is past the end (the list has {})", i + 1, size));
  at.access->EraseElement(at.list, i);
  return 0;
}

int Remove(lua_State* L) {
  ListAt at = Self(L);
  std::optional<std::size_t> found = at.access->Find(L, at.list, 2);
  if (found) at.access->EraseElement(at.list, *found);
  lua_pushboolean(L, found.has_value());
  return 1;
}

int Contains(lua_State* L) {
  ListAt at = Self(L);
  lua_pushboolean(L, at.access->Find(L, at.list, 2).has_value());
  return 1;
}

int IndexOf(lua_State* L) {
  ListAt at = Self(L);
  std::optional<std::size_t> found = at.access->Find(L, at.list, 2);
  if (found) {
    lua_pushinteger(L, static_cast<lua_Integer>(*found + 1));
  } else {
    lua_pushnil(L);
  }
  return 1;
}

int Clear(lua_State* L) {
  ListAt at = Self(L);
  at.access->Clear(at.list);
  return 0;
}

// Leaves the metatable on the stack, building it on first use in this Lua state.
void PushListMetatable(lua_State* L) {
  if (lua_rawgetp(L, LUA_REGISTRYINDEX, &kListMetaKey) == LUA_TTABLE) return;
  lua_pop(L, 1);
  lua_createtable(L, 0, 9);
  const luaL_Reg metamethods[] = {{"__index", &Guarded<&Index>},       {"__newindex", &Guarded<&NewIndex>},
                                  {"__len", &Guarded<&Length>},        {"__pairs", &Guarded<&Pairs>},
                                  {"__tostring", &Guarded<&ToString>}, {nullptr, nullptr}};
  luaL_setfuncs(L, metamethods, 0);
  lua_pushliteral(L, "list");
  lua_setfield(L, -2, "__name");
  lua_createtable(L, 0, 7);
  const luaL_Reg methods[] = {{"Add", &Guarded<&Add>},           {"Insert", &Guarded<&Insert>},
                              {"RemoveAt", &Guarded<&RemoveAt>}, {"Remove", &Guarded<&Remove>},
                              {"Contains", &Guarded<&Contains>}, {"IndexOf", &Guarded<&IndexOf>},
                              {"Clear", &Guarded<&Clear>},       {nullptr, nullptr}};
  luaL_setfuncs(L, methods, 0);
  lua_setfield(L, -2, "methods");
  // lua_rawsetp pops its value, so a copy is stored and the original stays for the caller.
  lua_pushvalue(L, -1);
  lua_rawsetp(L, LUA_REGISTRYINDEX, &kListMetaKey);
}

}  // namespace

// Each read of the field makes a new view, and without an __eq two views of one list compare
// unequal.
void ListAccess::Get(lua_State* L) const {
  StackGuard guard(L, 1);
  Resolve(L, 1);  // a destroyed owner raises here rather than at the first use of its list
  PushList(L, *this, 1);
}

void PushList(lua_State* L, const ListAccess& access, int ownerIdx) {
  // The userdata pushed below would shift a relative index.
  ownerIdx = lua_absindex(L, ownerIdx);
  EnsureStack(L, 3);
  auto* box = static_cast<ListBox*>(lua_newuserdatauv(L, sizeof(ListBox), 1));
  box->access = &access;
  lua_pushvalue(L, ownerIdx);
  lua_setiuservalue(L, -2, 1);
  PushListMetatable(L);
  lua_setmetatable(L, -2);
}

// The owner sits in the view's user value.
ListAt ToList(lua_State* L, int idx) {
  idx = lua_absindex(L, idx);
  ListBox* box = ListBoxAt(L, idx);
  // An empty result rather than an error lets CheckListValue fall back to reading a plain
  // sequence.
  if (box == nullptr) return {};
  EnsureStack(L, 1);
  lua_getiuservalue(L, idx, 1);
  void* list = nullptr;
  // Resolve throws for a destroyed owner; the pushed owner is popped first so that the caller's
  // stack is as it was.
  try {
    list = box->access->Resolve(L, lua_gettop(L));
  } catch (...) {
    lua_pop(L, 1);
    throw;
  }
  lua_pop(L, 1);
  return {box->access, list};
}

}  // namespace lua::detail
