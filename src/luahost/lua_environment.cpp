#include "luahost/lua_environment.h"

#include "lua/boundary.h"
#include "lua/exports.h"
#include "lua/protected_call.h"
#include "luahost/core_archive_loader.h"

namespace luahost {

LuaEnvironment::LuaEnvironment() {
  lua_State* L = state_.Get();
  lua::InstallHost(L);

  // package.searchers: preload first, as always; ours right after, then the runtime's file searchers.
  lua_getglobal(L, "package");
  lua_getfield(L, -1, "searchers");
  lua_pushlightuserdata(L, this);
  lua_pushcclosure(L, &lua::Guarded<&LuaEnvironment::Searcher>, 1);
  for (lua_Integer i = static_cast<lua_Integer>(luaL_len(L, -2)); i >= 2; --i) {
    lua_rawgeti(L, -2, i);
    lua_rawseti(L, -3, i + 1);
  }
  lua_rawseti(L, -2, 2);
  // No native modules: the host ships none, and loading a library found on the search path (the working
  // folder first) would run whatever machine code lies there.
  lua_pushliteral(L, "");
  lua_setfield(L, -3, "cpath");
  lua_pop(L, 2);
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
