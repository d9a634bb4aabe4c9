// Animator controllers: shared assets listing an animator's layers, their states and the clips they play.
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/state_machine_behaviour.h"
#include "engine/object.h"

namespace engine {

class AnimatorState {
 public:
  AnimatorState(std::string name, std::shared_ptr<AnimationClip> motion)
      : name_(std::move(name)), motion_(std::move(motion)) {}

  const std::string& Name() const { return name_; }
  // The clip it plays; a state without one has no length and no events.
  AnimationClip* Motion() const { return motion_.get(); }
  const std::shared_ptr<AnimationClip>& SharedMotion() const { return motion_; }
  float Speed() const { return speed_; }
  // Throws std::invalid_argument when not finite.
  void SetSpeed(float speed);

  // Each animator that uses the controller makes its own T.
  template <class T>
  AnimatorState& AddBehaviour() {
    static_assert(std::is_base_of_v<StateMachineBehaviour, T>,
                  "a state's behaviour is a StateMachineBehaviour");
    behaviours_.push_back([] { return std::unique_ptr<StateMachineBehaviour>(new T()); });
    return *this;
  }
  using BehaviourFactory = std::function<std::unique_ptr<StateMachineBehaviour>()>;
  // The same with a factory of its own; an empty one is std::invalid_argument.
  AnimatorState& AddBehaviour(BehaviourFactory factory);
  const std::vector<BehaviourFactory>& Behaviours() const { return behaviours_; }

 private:
  std::string name_;
  std::shared_ptr<AnimationClip> motion_;
  float speed_ = 1;
  std::vector<BehaviourFactory> behaviours_;
};

struct AnimatorControllerLayer {
  std::string name;
  std::deque<AnimatorState> states;  // a deque: references to its states stay valid as more are added
  int defaultState = 0;              // entered when the animator starts
};

// Layers and states are only ever added, so the places animators keep stay valid.
class AnimatorController : public Object {
 public:
  explicit AnimatorController(std::string name = {});
  ~AnimatorController() override;

  AnimatorControllerLayer& AddLayer(std::string name);
  // Adds the state to the layer, making the first layer ("Base Layer") when there is none. Throws
  // std::out_of_range for another layer that does not exist and std::invalid_argument for a name the
  // layer has already.
  AnimatorState& AddState(std::string name, std::shared_ptr<AnimationClip> motion, int layer = 0);

  const std::deque<AnimatorControllerLayer>& Layers() const { return layers_; }
  int LayerCount() const { return static_cast<int>(layers_.size()); }
  // The index of the state in the layer, or -1.
  int FindState(int layer, std::string_view stateName) const;
  // Every clip its states play, in the order of layers and states, each once.
  std::vector<AnimationClip*> AnimationClips() const;

 private:
  std::deque<AnimatorControllerLayer> layers_;
};

}  // namespace engine
