/*
 * Starts, seeks, re-times and ends playback on legacy animations, animators and timeline
 * directors, keeping no state of its own: what it changes lives in the target passed in. The
 * PlayWithTime overloads look the clip up first and go on to InnerPlay only on a hit, so an
 * unknown name leaves the target as it was. The speed helpers go through ExistingState, which
 * turns a miss into an exception, while Kill and GetState let it pass quietly. Legacy states and
 * directors take seconds; animators take a share of the clip's length.
 */
#include "presentation/animation/animator_extension.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "engine/log.h"

namespace {

// Looks the state up through GetState, so an empty stateName means the default clip's state here
// too. Both misses throw before the dereference; operation only tells the reader of the message
// which call failed.
engine::AnimationState& ExistingState(engine::Animation* target, const std::string& stateName,
                                      const char* operation) {
  if (target == nullptr)
    throw std::invalid_argument(fmt::format("AnimatorExtension.{}: no animation given", operation));
  engine::AnimationState* state = AnimatorExtension::GetState(target, stateName);
  if (state == nullptr) {
    throw std::invalid_argument(fmt::format("AnimatorExtension.{}: '{}' has no animation state \"{}\"",
                                            operation, target->Name(), stateName));
  }
  return *state;
}

// The name of the default clip; empty without one.
std::string DefaultClipName(const engine::Animation& target) {
  return target.Clip() ? target.Clip()->Name() : std::string();
}

}  // namespace

void AnimatorExtension::PlayWithTime(engine::Animation* target, const std::string& clipName,
                                     float targetTime) {
  if (target != nullptr && target->GetClip(clipName) != nullptr) InnerPlay(target, clipName, targetTime);
}

void AnimatorExtension::InnerPlay(engine::Animation* target, const std::string& clipName, float time) {
  if (target == nullptr) return;
  target->Play(clipName);
  // The time is set after Play, on the state that is now playing. Zero, a negative time and NaN
  // all fail this test and leave the state where Play put it.
  if (time > 0) {
    if (engine::AnimationState* state = target->GetState(clipName)) state->SetTime(time);
  }
}

void AnimatorExtension::Kill(engine::Animation* target, const std::string& clipName) {
  if (target == nullptr) return;
  const std::string name = clipName.empty() ? DefaultClipName(*target) : clipName;
  if (name.empty()) return;
  if (engine::AnimationState* state = target->GetState(name)) state->SetTime(state->Length());
}

engine::AnimationState* AnimatorExtension::GetState(engine::Animation* target, const std::string& stateName) {
  if (target == nullptr) return nullptr;
  return target->GetState(stateName.empty() ? DefaultClipName(*target) : stateName);
}

void AnimatorExtension::SetSpeed(engine::Animation* target, const std::string& clipName, float speed) {
  ExistingState(target, clipName, "SetSpeed").SetSpeed(speed);
}

float AnimatorExtension::GetSpeed(engine::Animation* target, const std::string& clipName) {
  return ExistingState(target, clipName, "GetSpeed").Speed();
}

void AnimatorExtension::Pause(engine::Animation* target, const std::string& clipName, bool pause) {
  // A state running at speed 2 that is paused and then resumed goes on at 1.
  ExistingState(target, clipName, "Pause").SetSpeed(pause ? 0 : 1);
}

// An animator without a controller counts as having no clips, so PlayWithTime does nothing with
// it.
engine::AnimationClip* AnimatorExtension::GetClip(engine::Animator* animator, const std::string& clipName) {
  if (animator == nullptr || animator->RuntimeAnimatorController() == nullptr) return nullptr;
  for (engine::AnimationClip* clip : animator->RuntimeAnimatorController()->AnimationClips()) {
    if (clip->Name() == clipName) return clip;
  }
  return nullptr;
}

void AnimatorExtension::PlayWithTime(engine::Animator* target, const std::string& clipName,
                                     float targetTime) {
  if (target == nullptr) return;
  if (const engine::AnimationClip* clip = GetClip(target, clipName)) InnerPlay(target, *clip, targetTime);
}

void AnimatorExtension::InnerPlay(engine::Animator* target, const engine::AnimationClip& clip, float time) {
  if (target == nullptr) return;
  // A clip without length has nowhere to start but its beginning; so has a time that is not a number.
  const float share = clip.Length() > 0 ? time / clip.Length() : 0.0f;
  // For a clip of 2 seconds, time 0.5 gives 0.25, time 3 gives 1.5 and is cut to 1, and time -1
  // gives 0. NaN fails the comparison and also ends at 0.
  const float normalized = share > 0 ? std::min(share, 1.0f) : 0.0f;
  target->Play(clip.Name(), -1, normalized);
}

void AnimatorExtension::PlayFromStartSeconds(engine::PlayableDirector* director, double startTime) {
  InnerPlayFromStartSeconds(director, startTime);
}

void AnimatorExtension::InnerPlayFromStartSeconds(engine::PlayableDirector* director, double startTime) {
  if (director == nullptr) {
    engine::Log::Error("[AnimatorExtension] PlayFromStartSeconds: the timeline director is missing");
    return;
  }
  director->Stop();
  director->SetTime(startTime);
  director->Play();
}
