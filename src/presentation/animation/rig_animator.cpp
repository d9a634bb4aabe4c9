/*
 * Chains the entries of a sequence through completion callbacks: PlayNextAnimation starts one and
 * listens to its track entry, and OnAnimationComplete drops that listener and calls
 * PlayNextAnimation again. The index moves on as soon as an entry has started, so it already names
 * the next one when the completion arrives. Listeners are remembered by weak reference and id,
 * which lets StopListening remove those whose entries still exist without keeping any entry alive.
 */
#include "presentation/animation/rig_animator.h"

#include <fmt/format.h>

#include <algorithm>

#include "engine/log.h"
#include "engine/scene_object.h"

RigAnimator::~RigAnimator() {
  StopListening();
}

void RigAnimator::Awake() {
  if (!skeletonAnimation) skeletonAnimation = GetComponent<engine::UiSkeletalAnimation>();
}

void RigAnimator::OnEnable() {
  Replay();
}

void RigAnimator::OnDestroy() {
  // StopListening empties its list, so the later call from the destructor finds nothing left to
  // remove.
  StopListening();
}

void RigAnimator::Replay() {
  if (!skeletonAnimation) {
    engine::Log::Error(fmt::format("[RigAnimator] '{}': no skeletal animation is assigned", Name()));
    return;
  }
  currentAnimationIndex = 0;
  PlayNextAnimation();
}

void RigAnimator::PlayNextAnimation() {
  // The size is cast to int because an unsigned comparison would turn a negative index into a huge
  // one and end the sequence.
  if (currentAnimationIndex >= static_cast<int>(animationSequence.size())) {
    engine::Log::Info("Animation sequence finished.");
    return;
  }
  engine::UiSkeletalAnimation* skeleton = skeletonAnimation.Get();
  engine::SkeletalAnimationState* state = skeleton ? skeleton->AnimationState() : nullptr;
  if (state == nullptr) return;

  const AnimationData data = animationSequence[static_cast<std::size_t>(std::max(currentAnimationIndex, 0))];
  if (!data.hasTween) state->ClearTrack(0);
  std::shared_ptr<engine::TrackEntry> entry = state->SetAnimation(0, data.animationName, data.loop);
  entry->SetTimeScale(data.timeScale);
  if (!data.hasTween) entry->SetMixDuration(0);
  // The entry may outlive this component: it calls back only while the component lives.
  const engine::Ref<RigAnimator> self(this);
  const int id = entry->AddCompleteListener([self](engine::TrackEntry& completed) {
    if (RigAnimator* rig = self.Get()) rig->OnAnimationComplete(completed);
  });
  listening_.push_back({entry, id});
  ++currentAnimationIndex;
}

void RigAnimator::OnAnimationComplete(engine::TrackEntry& entry) {
  // Records of entries that no longer exist are swept out on the way. Without the removal, a
  // looping last entry would call back on its further passes and log the end of the sequence
  // again.
  std::erase_if(listening_, [&](const Listening& listening) {
    std::shared_ptr<engine::TrackEntry> held = listening.entry.lock();
    if (!held) return true;
    if (held.get() != &entry) return false;
    held->RemoveCompleteListener(listening.id);
    return true;
  });
  PlayNextAnimation();
}

void RigAnimator::StopListening() {
  for (const Listening& listening : listening_) {
    if (std::shared_ptr<engine::TrackEntry> entry = listening.entry.lock())
      entry->RemoveCompleteListener(listening.id);
  }
  listening_.clear();
}
