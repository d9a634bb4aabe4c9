/*
 * Replays the animation on two triggers, being enabled and a change to active seen in Update.
 */
#include "presentation/animation/magic_rig.h"

#include "engine/scene_object.h"

MagicRig::~MagicRig() = default;

void MagicRig::Awake() {
  skeletonAnimation = GetComponent<engine::SceneSkeletalAnimation>();
}

void MagicRig::OnEnable() {
  PlayAnimationFromStart();
}

void MagicRig::Update() {
  const bool active = GetSceneObject().ActiveInHierarchy();
  // Only a change gets past this line; otherwise an object that stays active would restart its
  // animation on every update.
  if (active == isVisible) return;
  isVisible = active;
  if (active) PlayAnimationFromStart();
}

void MagicRig::PlayAnimationFromStart() {
  engine::SceneSkeletalAnimation* skeleton = skeletonAnimation.Get();
  if (skeleton == nullptr || animationName.empty()) return;
  if (engine::SkeletalAnimationState* state = skeleton->AnimationState())
    state->SetAnimation(0, animationName, loop);
}
