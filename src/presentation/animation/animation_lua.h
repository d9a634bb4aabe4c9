// Animation control as Lua sees it: CallFromAnim, CurveAsset, AnimationExtensions, AnimatorExtension,
// RigAnimator and its AnimationData records, and the two animation event controls.
#pragma once

namespace lua {
class Exports;
}

// Needs the engine's animation exports (engine/lua/animation_lua.h) for the components and clips the
// operations take. The overloads of one name that differ in the kind of component they take are one
// Lua function each, which tells the kinds apart.
void RegisterPresentationAnimationLua(lua::Exports& exports);
