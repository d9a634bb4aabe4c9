/*
 * Ties a SkeletalAnimationState to a component's life. Awake builds the state from the data,
 * enabling adds the component to its world's AnimationSystem, disabling takes it out, and the
 * clock's time is passed on to the state while there is one.
 */
#include "engine/animation/skeletal_animation.h"

#include "engine/scene_object.h"

namespace engine {

SkeletalAnimation::~SkeletalAnimation() = default;
SceneSkeletalAnimation::~SceneSkeletalAnimation() = default;
UiSkeletalAnimation::~UiSkeletalAnimation() = default;

void SkeletalAnimation::SetSkeletonDataAsset(std::shared_ptr<SkeletonData> data) {
  data_ = std::move(data);
  // Before Awake the data is only stored; Awake builds the state from whatever data and starting
  // animation are set by then.
  if (!awoken_) return;
  state_.reset();
  Initialize(true);
}

void SkeletalAnimation::Initialize(bool overwrite) {
  if (!data_ || (state_ && !overwrite)) return;
  state_ = std::make_shared<SkeletalAnimationState>(data_);
  if (!starting_animation_.empty()) state_->SetAnimation(0, starting_animation_, starting_loop_);
}

void SkeletalAnimation::Awake() {
  awoken_ = true;
  Initialize();
}

void SkeletalAnimation::OnEnable() {
  AnimationSystem::For(GetSceneObject().GetWorld()).Add(*this);
}

void SkeletalAnimation::OnDisable() {
  AnimationSystem::Remove(*this);
}

void SkeletalAnimation::AdvanceAnimation(const FrameClock& clock) {
  if (!state_) return;
  // The state and each entry apply their own scales on top of this one.
  state_->Update((unscaled_time_ ? clock.UnscaledDeltaTime() : clock.DeltaTime()) * time_scale_);
}

bool SkeletalAnimation::AnimationPending() const {
  return state_ && state_->HasPendingPlayback();
}

}  // namespace engine
