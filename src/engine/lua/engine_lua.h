// The Lua exports of the engine: Application, Time, Debug, Object, SceneObject, Component, Transform,
// Behaviour, the math records, scene files, the UI pieces and the event system.
#pragma once

namespace lua {
class Exports;
}

void RegisterEngineLua(lua::Exports& exports);
