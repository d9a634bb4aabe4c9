// The Lua exports of the engine: Application, Time, Debug, Object, SceneObject, Component, Transform and
// Behaviour, bundles and their assets, and the UI and rendering pieces (ui_pieces_lua.h).
#pragma once

namespace lua {
class Exports;
}

void RegisterEngineLua(lua::Exports& exports);
