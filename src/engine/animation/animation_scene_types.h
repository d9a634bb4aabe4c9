// The animation components as scene files name them, with their editor fields and the records of the
// assets they play, written inline.
#pragma once

#include <string>

#include "engine/animation/animator_controller.h"

namespace engine {

class SceneTypes;

// Animation, Animator, PlayableDirector, SceneSkeletalAnimation and UiSkeletalAnimation. A file gives
// each component the assets it plays as records of their own (an Animation's clips, an Animator's
// controller, a director's timeline, a skeleton's data), so each placed component gets assets of its own.
void RegisterAnimationSceneTypes(SceneTypes& types);

// The behaviours an animator state may list by name in a scene file ("behaviours": ["DestroyOnExit"]).
// Registering a name again replaces its factory.
void RegisterStateMachineBehaviour(std::string name, AnimatorState::BehaviourFactory factory);

}  // namespace engine
