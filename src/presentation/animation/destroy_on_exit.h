// DestroyOnExit: a behaviour of an animator state that destroys the animator's object once the state has
// run for its length.
#pragma once

#include "engine/animation/animator.h"
#include "engine/animation/state_machine_behaviour.h"

class DestroyOnExit : public engine::StateMachineBehaviour {
 public:
  // Schedules the destruction of the animator's scene object the state's length in (scaled) seconds
  // from now; a state without length destroys it at the end of this frame.
  void OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state,
                    int layerIndex) override;
};
