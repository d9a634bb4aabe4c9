// RigAnimator: plays a list of skeletal animations one after another on a UI skeletal animation.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/skeletal_animation.h"
#include "engine/animation/skeletal_animation_state.h"
#include "engine/component.h"
#include "engine/object.h"

struct AnimationData {
  std::string animationName;
  bool loop = false;
  float timeScale = 1.0f;
  // When false the animation starts without a cross-fade from the one before it.
  bool hasTween = true;
};

// Each entry plays on track 0 once the one before it has finished its first pass, so an entry that loops
// still hands over after one pass; only the last entry's loop flag decides whether the sequence ends on a
// looping animation. The sequence starts again whenever the component is enabled.
class RigAnimator : public engine::Behaviour {
 public:
  // When empty at creation, the UI skeletal animation of the own scene object.
  engine::Ref<engine::UiSkeletalAnimation> skeletonAnimation;
  std::vector<AnimationData> animationSequence;
  // The next entry to play.
  int currentAnimationIndex = 0;

  ~RigAnimator() override;

  // From the first entry; logged when no skeletal animation is assigned.
  void Replay();
  // Plays the entry at currentAnimationIndex and moves on, unless the sequence is over (logged) or the
  // skeletal animation has no state yet (nothing happens).
  void PlayNextAnimation();
  // The completion of an entry this component played: it stops listening to that entry and plays the next.
  void OnAnimationComplete(engine::TrackEntry& entry);

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDestroy() override;

 private:
  struct Listening {
    std::weak_ptr<engine::TrackEntry> entry;
    int id;
  };
  void StopListening();

  std::vector<Listening> listening_;
};
