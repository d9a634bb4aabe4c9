// The Lua host's components as scene files name them.
#pragma once

namespace engine {
class SceneTypes;
}

// LuaManager, LuaComponent (with its records ObjectReference and LuaComponent.String),
// ReferenceContainer and HotReloadHelper, with their editor fields.
void RegisterLuaHostSceneTypes(engine::SceneTypes& types);
