/*
 * Two parallel controls, one for the legacy Animation and one for the Animator, tie callbacks to
 * moments in clips through their shared base, ClipEventRegistry. Adding an event resolves the
 * component with Target(), finds the clip with CheckAnimatorClip() and hands both clip and
 * callback to Register(). Clearing walks the clips of the component referenced at that time and
 * removes the added events from each. Destruction clears the clips first and the callback table
 * afterwards.
 */
#include "presentation/animation/animation_event_control.h"

#include <utility>

#include "engine/scene_object.h"
#include "presentation/animation/animator_extension.h"

// ---------------------------------------------------------------------------------------------------------
// AnimationEventControl

engine::Animation* AnimationEventControl::Target() {
  // A component assigned beforehand wins; otherwise the one found is kept for later calls. When
  // none is found the reference stays empty and the next call searches again.
  if (!NeedSetAnimation) NeedSetAnimation = GetComponent<engine::Animation>();
  return NeedSetAnimation.Get();
}

// The first text is for a missing component, the second for a missing clip. The lambda supplies
// the only step that differs between the two controls, the clip lookup.
bool AnimationEventControl::CheckAnimatorClip(const std::string& clipName, engine::AnimationClip*& clip) {
  return FindClip(Target(), clipName, clip, "未挂载动画器", "动画器没有动画===",
                  [&](engine::Animation& animation) { return animation.GetClip(clipName); });
}

void AnimationEventControl::AddAnimationEvent(std::function<void()> action, const std::string& clipName,
                                              float actionTime) {
  engine::AnimationClip* clip = nullptr;
  // Leaving here keeps the null clip from being dereferenced below; the check has already logged
  // the reason.
  if (!CheckAnimatorClip(clipName, clip)) return;
  Register(std::move(action), *clip, clipName, actionTime);
}

void AnimationEventControl::ClearAnimatorEvent() {
  // Reads the reference without Target(), so clearing never looks up a component. Only the clips
  // of the animation now referenced are visited: clear before pointing NeedSetAnimation at another
  // one.
  engine::Animation* animation = NeedSetAnimation.Get();
  if (animation == nullptr) return;
  for (engine::AnimationState* state : animation->States()) RemoveAddedEvents(state->Clip());
}

void AnimationEventControl::Play(const std::string& stateName) {
  if (engine::Animation* animation = Target()) animation->Play(stateName);
}

void AnimationEventControl::Kill(const std::string& stateName, bool complete) {
  engine::Animation* animation = Target();
  if (animation == nullptr) return;
  if (complete) {
    engine::AnimationState* state = animation->GetState(stateName);
    // Starting at the full length puts playback at the end, so a state of 2 seconds starts at 2.
    // An unknown name gives the time 0.
    AnimatorExtension::PlayWithTime(animation, stateName, state ? state->Length() : 0);
  } else {
    animation->Stop(stateName);
  }
}

// The events leave the shared clips before the callbacks are dropped, since other objects may go
// on playing those clips.
void AnimationEventControl::OnDestroy() {
  ClearAnimatorEvent();
  animaEvents.clear();
}

// ---------------------------------------------------------------------------------------------------------
// AnimatorEventControl

engine::Animator* AnimatorEventControl::Target() {
  if (!NeedSetAnimator) NeedSetAnimator = GetComponent<engine::Animator>();
  return NeedSetAnimator.Get();
}

bool AnimatorEventControl::CheckAnimatorClip(const std::string& clipName, engine::AnimationClip*& clip) {
  // Here the lookup goes through AnimatorExtension, as the Animator's clips belong to its
  // controller.
  return FindClip(Target(), clipName, clip, "未挂载状态机",
                  "状态机没有动画===", [&](engine::Animator& animator) {
                    return AnimatorExtension::GetClip(&animator, clipName);
                  });
}

void AnimatorEventControl::AddAnimatorEvent(std::function<void()> action, const std::string& clipName,
                                            float actionTime) {
  engine::AnimationClip* clip = nullptr;
  if (!CheckAnimatorClip(clipName, clip)) return;
  Register(std::move(action), *clip, clipName, actionTime);
}

void AnimatorEventControl::ClearAnimatorEvent() {
  engine::Animator* animator = NeedSetAnimator.Get();
  // An animator may have no controller, and then there is no clip list to walk. As above, the
  // controller in place now decides which clips are cleaned.
  if (animator == nullptr || animator->RuntimeAnimatorController() == nullptr) return;
  for (engine::AnimationClip* clip : animator->RuntimeAnimatorController()->AnimationClips())
    RemoveAddedEvents(*clip);
}

void AnimatorEventControl::Play(const std::string& stateName, int layer, float normalizedTime) {
  if (engine::Animator* animator = Target()) animator->Play(stateName, layer, normalizedTime);
}

void AnimatorEventControl::OnDestroy() {
  ClearAnimatorEvent();
  animaEvents.clear();
}
