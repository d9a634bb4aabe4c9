// The Lua exports of the Lua host and of the engine types its Lua code uses.
#pragma once

namespace lua {
class Exports;
}

// LuaManager, EngineObjectExtension, and the engine's Application, Time, Debug, SceneObject,
// Transform, Component and Behaviour.
void RegisterLuaHostLua(lua::Exports& exports);
