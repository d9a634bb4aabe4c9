// Animation control, audio triggers and camera and motion effects as scene files name them, with their
// editor fields.
#pragma once

namespace engine {
class SceneTypes;
}

// Needs the engine's animation types (engine::RegisterAnimationSceneTypes) for the state behaviour
// DestroyOnExit and the curves' form. CurveAsset is an asset, not a component: files do not place it.
void RegisterPresentationMotionSceneTypes(engine::SceneTypes& types);
