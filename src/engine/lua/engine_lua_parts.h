// The parts of the engine's Lua exports, a file each; RegisterEngineLua registers them all.
#pragma once

namespace lua {
class Exports;
}

namespace engine_lua {

// Vector2, Vector3, Color, Color32 and Rect as records.
void RegisterMathLua(lua::Exports& exports);
// SceneObject, Component and Transform: making, finding and arranging objects, adding and getting
// their components; and scene files (SceneFile.Load, Instantiate).
void RegisterSceneLua(lua::Exports& exports);
// The UI pieces (those the presentation toolkit drives too), the event system with its records, and the
// scroll list.
void RegisterUiLua(lua::Exports& exports);

}  // namespace engine_lua
