// Scripts placed on the states of an animator controller: told when their state is entered, updated and
// left by an animator.
#pragma once

#include <string>
#include <string_view>

namespace engine {

class Animator;

// The state of one layer as an animator reports it.
struct AnimatorStateInfo {
  std::string name;          // empty when the layer has not entered a state yet
  float normalizedTime = 0;  // seconds over the clip's length; counts on past 1
  float length = 0;          // of the state's clip, in seconds
  float speed = 1;           // the state's own speed
  bool loop = false;

  bool IsName(std::string_view stateName) const { return name == stateName; }
};

// Every animator gets its own instances of the behaviours of its controller's states (see
// AnimatorState::AddBehaviour). Each call comes from the animator's evaluation, in the frame loop or in
// Animator::Update.
class StateMachineBehaviour {
 public:
  virtual ~StateMachineBehaviour() = default;

  virtual void OnStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layerIndex*/) {}
  // After every evaluation that advanced the state, its events sent.
  virtual void OnStateUpdate(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layerIndex*/) {
  }
  virtual void OnStateExit(Animator& /*animator*/, const AnimatorStateInfo& /*state*/, int /*layerIndex*/) {}
};

}  // namespace engine
