// The Lua exports of the Lua host; they build on the engine's (engine/lua/engine_lua.h).
#pragma once

namespace lua {
class Exports;
}

// LuaManager and EngineObjectExtension.
void RegisterLuaHostLua(lua::Exports& exports);
