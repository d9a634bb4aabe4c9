// Camera shake as Lua sees it: CameraShake and AnimationMainCamShake.
#pragma once

namespace lua {
class Exports;
}

// Needs the engine's animation exports (engine/lua/animation_lua.h) for the curves, and the tween
// library's for ShakeTween.
void RegisterPresentationCameraLua(lua::Exports& exports);
