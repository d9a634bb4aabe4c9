#include "luahost/lua_environment.h"

#include "lua/boundary.h"
#include "lua/exports.h"
#include "lua/protected_call.h"
#include "luahost/core_archive_loader.h"

namespace luahost {

namespace {

// load, loadfile and dofile of the standard library, for text only: a precompiled chunk skips the
// compiler's checks, and a damaged one crashes the runtime. These raise Lua errors themselves and hold
// no C++ objects.

// load(chunk [, chunkname [, mode [, env]]]) and loadfile([filename [, mode [, env]]]) with the mode
// "t" whatever was asked: kMode is the position of the mode argument. Upvalue 1: the library's function.
template <int kMode>
int LoadText(lua_State* L) {
  if (lua_gettop(L) < kMode) lua_settop(L, kMode);  // an absent env stays absent
  lua_pushliteral(L, "t");
  lua_replace(L, kMode);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
  return lua_gettop(L);
}

// dofile([filename]): runs the file's text chunk and answers its results.
int DoFileText(lua_State* L) {
  const char* filename = luaL_optstring(L, 1, nullptr);
  lua_settop(L, 1);
  if (luaL_loadfilex(L, filename, "t") != LUA_OK) return lua_error(L);
  lua_call(L, 0, LUA_MULTRET);
  return lua_gettop(L) - 1;
}

void ReplaceGlobal(lua_State* L, const char* name, lua_CFunction function, bool withOriginal) {
  if (withOriginal) {
    lua_getglobal(L, name);
    lua_pushcclosure(L, function, 1);
  } else {
    lua_pushcfunction(L, function);
  }
  lua_setglobal(L, name);
}

}  // namespace

LuaEnvironment::LuaEnvironment() {
  lua_State* L = state_.Get();
  lua::InstallHost(L);
  ReplaceGlobal(L, "load", &LoadText<3>, true);
  ReplaceGlobal(L, "loadfile", &LoadText<2>, true);
  ReplaceGlobal(L, "dofile", &DoFileText, false);

  // Modules come from package.preload and the host's loaders, and from nowhere else: the runtime's
  // searchers would read the search paths (the working folder first, then the system's Lua folders)
  // and load native libraries, which would run whatever code lies there.
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "searchers");
  for (lua_Integer i = static_cast<lua_Integer>(luaL_len(L, -1)); i >= 2; --i) {
    lua_pushnil(L);
    lua_rawseti(L, -2, i);
  }
  lua_pushlightuserdata(L, this);
  lua_pushcclosure(L, &lua::Guarded<&LuaEnvironment::Searcher>, 1);
  lua_rawseti(L, -2, 2);  // after package.preload's
  lua_pop(L, 1);
  lua_pushliteral(L, "");
  lua_setfield(L, -2, "path");
  lua_pushliteral(L, "");
  lua_setfield(L, -2, "cpath");
  lua_pop(L, 1);
}

LuaEnvironment::~LuaEnvironment() = default;

void LuaEnvironment::SetCoreArchive(std::unique_ptr<Zerun::CoreArchive> archive) {
  coreArchive_ = std::move(archive);
}

void LuaEnvironment::AddLoader(Loader loader) {
  loaders_.push_back(std::move(loader));
}

int LuaEnvironment::Searcher(lua_State* L) {
  auto* self = static_cast<LuaEnvironment*>(lua_touserdata(L, lua_upvalueindex(1)));
  const char* requested = lua_tostring(L, 1);
  std::string name = requested ? requested : "";
  // A loader may add loaders; walk by index over the ones present now.
  for (std::size_t i = 0, count = self->loaders_.size(); i < count; ++i) {
    std::optional<engine::Bytes> source = self->loaders_[i](name);
    if (!source) continue;
    std::string chunkName = "@" + name;
    lua::LoadBuffer(L, source->data(), source->size(), chunkName.c_str());
    lua_pushstring(L, name.c_str());
    return 2;
  }
  std::string trail = "no host code file '" + name + "'";
  lua_pushstring(L, trail.c_str());
  return 1;
}

void LuaEnvironment::DoString(std::string_view code, const char* chunkName) {
  lua::DoString(state_.Get(), code, chunkName);
}

void LuaEnvironment::PushGlobal(const char* name) const {
  lua_State* L = state_.Get();
  lua_pushglobaltable(L);
  lua_pushstring(L, name);
  lua_rawget(L, -2);
  lua_remove(L, -2);
}

lua::Ref LuaEnvironment::Global(const char* name) const {
  PushGlobal(name);
  return lua::Ref::Pop(state_.Get());
}

void LuaEnvironment::Tick() {
  lua_gc(state_.Get(), LUA_GCSTEP, 0);
  ++ticks_;
}

void LuaEnvironment::FullGc() {
  lua_gc(state_.Get(), LUA_GCCOLLECT);
  ++fullCollections_;
}

int LuaEnvironment::MemoryKilobytes() const {
  return state_.Get() ? lua_gc(state_.Get(), LUA_GCCOUNT) : 0;
}

void LuaEnvironment::Dispose() {
  state_.Close();
}

}  // namespace luahost
