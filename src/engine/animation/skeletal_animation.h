// The components of the skeletal animation runtime: one that animates a skeleton in the scene and one
// that draws it in the UI. Both hold an animation state once they have skeleton data.
#pragma once

#include <memory>
#include <string>

#include "engine/animation/animation_system.h"
#include "engine/animation/skeletal_animation_state.h"
#include "engine/animation/skeleton_data.h"
#include "engine/component.h"

namespace engine {

// The state is made from the data when the component is created (Awake), or when data is set later; it
// is absent while there is none. While active and enabled, the component advances its state by the
// scaled frame time (unscaled with UnscaledTime) times TimeScale in the AfterUpdate phase of every frame
// (see AnimationSystem).
class SkeletalAnimation : public Behaviour, public detail::Animated {
 public:
  ~SkeletalAnimation() override;

  const std::shared_ptr<SkeletonData>& SkeletonDataAsset() const { return data_; }
  // Makes a new state from it once the component has been created (none without data).
  void SetSkeletonDataAsset(std::shared_ptr<SkeletonData> data);
  // Makes the state from the data, when there is data and no state yet or when asked to overwrite it;
  // then plays StartingAnimation on track 0, when it names one.
  void Initialize(bool overwrite = false);
  // nullptr until the data is loaded.
  SkeletalAnimationState* AnimationState() const { return state_.get(); }
  // The same, shared, for holders that may outlive the component (Lua).
  const std::shared_ptr<SkeletalAnimationState>& SharedAnimationState() const { return state_; }
  bool IsValid() const { return state_ != nullptr; }

  float TimeScale() const { return time_scale_; }
  void SetTimeScale(float scale) { time_scale_ = scale; }
  bool UnscaledTime() const { return unscaled_time_; }
  void SetUnscaledTime(bool unscaled) { unscaled_time_ = unscaled; }
  // Played on track 0 when the state is made; empty for none.
  const std::string& StartingAnimation() const { return starting_animation_; }
  void SetStartingAnimation(std::string name) { starting_animation_ = std::move(name); }
  bool StartingLoop() const { return starting_loop_; }
  void SetStartingLoop(bool loop) { starting_loop_ = loop; }

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

  void AdvanceAnimation(const FrameClock& clock) override;
  bool AnimationPending() const override;

 private:
  std::shared_ptr<SkeletonData> data_;
  std::shared_ptr<SkeletalAnimationState> state_;
  float time_scale_ = 1;
  bool unscaled_time_ = false;
  std::string starting_animation_;
  bool starting_loop_ = false;
  bool awoken_ = false;
};

// The kind placed in the scene, drawn by a mesh renderer.
class SceneSkeletalAnimation final : public SkeletalAnimation {
 public:
  ~SceneSkeletalAnimation() override;
};

// The kind placed in the UI, drawn as a UI element.
class UiSkeletalAnimation final : public SkeletalAnimation {
 public:
  ~UiSkeletalAnimation() override;
};

}  // namespace engine
