// AnimationEventControl and AnimatorEventControl: events added at run time to the clips of a legacy
// animation or of an animator, each calling a host callback when playback reaches it, and taken out of
// the clips again when the control goes.
#pragma once

#include <functional>
#include <string>

#include "engine/animation/animation.h"
#include "engine/animation/animator.h"
#include "engine/object.h"
#include "presentation/animation/clip_event_registry.h"

// Events go into the clip, a shared asset: every object that plays the clip meets them until the
// control's ClearAnimatorEvent takes them out, on its destruction at the latest.
class AnimationEventControl : public presentation_detail::ClipEventRegistry {
 public:
  // The legacy animation whose clips get the events; when empty, the one of the own scene object.
  engine::Ref<engine::Animation> NeedSetAnimation;

  // Calls action when playback of the clip reaches actionTime seconds (negative: the clip's end). A
  // second registration for the same clip and time adds a subscriber, not a second event. A missing
  // animation or clip is logged and nothing is registered.
  void AddAnimationEvent(std::function<void()> action, const std::string& clipName, float actionTime = -1);
  // The clip of that state; false, logged, when there is no animation or no such clip.
  bool CheckAnimatorClip(const std::string& clipName, engine::AnimationClip*& clip);
  // Takes the events this control added out of the clips of every state; the callbacks stay.
  void ClearAnimatorEvent();
  void Play(const std::string& stateName);
  // With complete, restarts the state at its last moment so that it ends at once (meeting its end
  // events); otherwise stops it.
  void Kill(const std::string& stateName, bool complete = false);

 protected:
  void OnDestroy() override;

 private:
  engine::Animation* Target();
};

class AnimatorEventControl : public presentation_detail::ClipEventRegistry {
 public:
  // The animator whose controller's clips get the events; when empty, the one of the own scene object.
  engine::Ref<engine::Animator> NeedSetAnimator;

  void AddAnimatorEvent(std::function<void()> action, const std::string& clipName, float actionTime = -1);
  bool CheckAnimatorClip(const std::string& clipName, engine::AnimationClip*& clip);
  // Takes the events this control added out of every clip its animator's controller lists.
  void ClearAnimatorEvent();
  // The animator's own defaults: the first layer holding the state, no explicit start time.
  void Play(const std::string& stateName, int layer = -1,
            float normalizedTime = engine::Animator::kNoStartTime);

 protected:
  void OnDestroy() override;

 private:
  engine::Animator* Target();
};
