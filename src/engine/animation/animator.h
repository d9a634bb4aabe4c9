// The animator component: plays the states of a controller, one per layer, advanced once a frame or on
// request.
#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/animation/animation_system.h"
#include "engine/animation/animator_controller.h"
#include "engine/animation/state_machine_behaviour.h"
#include "engine/component.h"

namespace engine {

enum class AnimatorUpdateMode { Normal, UnscaledTime };

// Each layer plays one state of the controller. When the animator is enabled every layer is set to enter
// its default state; Play names another. Either takes effect at the next evaluation, which first leaves
// the old state (OnStateExit of its behaviours), enters the new one at its start time (OnStateEnter),
// then advances it by the evaluation's time times the animator's and the state's speed, sends the events
// of its clip that the step passes to the object's components (engine/animation/clip_playback.h has the
// rule), and calls OnStateUpdate. A clip that does not loop holds its end while its normalized time counts
// on past 1; its end events are met once. Evaluation happens in the AfterUpdate phase of every frame (see
// AnimationSystem) and in Update(deltaTime).
class Animator : public Behaviour, public detail::Animated {
 public:
  static constexpr float kNoStartTime = -std::numeric_limits<float>::infinity();

  ~Animator() override;

  AnimatorController* RuntimeAnimatorController() const { return controller_.get(); }
  // Every layer is set to enter its default state, and the behaviours of the states are made anew.
  void SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> controller);

  float Speed() const { return speed_; }
  // Throws std::invalid_argument when not finite.
  void SetSpeed(float speed);
  AnimatorUpdateMode UpdateMode() const { return update_mode_; }
  void SetUpdateMode(AnimatorUpdateMode mode) { update_mode_ = mode; }

  // Sets the layer to enter the state at normalizedTime (times the clip's length, in seconds) at the
  // next evaluation. Layer -1 is the first layer holding a state of that name. Without a start time
  // (kNoStartTime) the state starts at 0, unless it is the layer's state already, which then goes on.
  // A state that no layer has (or the given layer lacks) is a warning and nothing else.
  void Play(std::string_view stateName, int layer = -1, float normalizedTime = kNoStartTime);
  // Evaluates at once, as a frame does, by deltaTime seconds (0 applies what Play asked for). Throws
  // std::invalid_argument for a negative or non-finite time.
  void Update(float deltaTime);

  int LayerCount() const { return controller_ ? controller_->LayerCount() : 0; }
  bool HasState(int layer, std::string_view stateName) const;
  // Throws std::out_of_range for a layer the controller does not have.
  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer) const;

  // This animator's instances of the states' behaviours, in layer and state order.
  template <class T>
  std::vector<T*> GetBehaviours() const {
    std::vector<T*> found;
    for (const Layer& layer : layers_) {
      for (const auto& ofState : layer.behaviours) {
        for (const auto& behaviour : ofState) {
          if (auto* match = dynamic_cast<T*>(behaviour.get())) found.push_back(match);
        }
      }
    }
    return found;
  }
  template <class T>
  T* GetBehaviour() const {
    std::vector<T*> found = GetBehaviours<T>();
    return found.empty() ? nullptr : found.front();
  }

 protected:
  // The frame's own Update, beside Update(deltaTime); the animator does nothing in it.
  using Behaviour::Update;
  void OnEnable() override;
  void OnDisable() override;

  void AdvanceAnimation(const FrameClock& clock) override;

 private:
  struct Entering {
    int state;
    double startTime;  // seconds
  };
  struct Layer {
    int state = -1;  // -1 until it entered one
    double time = 0;
    bool inclusive = true;  // the next step meets events at exactly `time`
    std::optional<Entering> entering;
    std::uint64_t moves = 0;
    // Shared, so that a behaviour's call survives its animator being given another controller meanwhile.
    std::vector<std::vector<std::shared_ptr<StateMachineBehaviour>>> behaviours;  // per state
  };

  void EnterDefaultStates();
  void MakeBehaviours();
  void Evaluate(float deltaTime);
  void EvaluateLayer(int index, float deltaTime);
  AnimatorStateInfo InfoOf(int layer, int state, double time) const;
  template <class F>
  void TellBehaviours(int layer, int state, const char* what, F&& call);

  std::shared_ptr<AnimatorController> controller_;
  float speed_ = 1;
  AnimatorUpdateMode update_mode_ = AnimatorUpdateMode::Normal;
  std::vector<Layer> layers_;
};

}  // namespace engine
