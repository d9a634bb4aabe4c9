// The Lua exports of the engine: Application, Time, Debug, Object, SceneObject, Component, Transform and
// Behaviour.
#pragma once

namespace lua {
class Exports;
}

void RegisterEngineLua(lua::Exports& exports);
