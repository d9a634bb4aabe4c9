// AnimatorExtension: playback helpers for legacy animations, animators and timeline directors: start a
// clip at a time, jump to its end, speed and pause, restart a timeline from a time.
#pragma once

#include <string>

#include "engine/animation/animation.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/animation_state.h"
#include "engine/animation/animator.h"
#include "engine/animation/playable_director.h"

// Operations on a missing (null) target do nothing, except where said. The state helpers throw
// std::invalid_argument, naming the object, for a missing target or state.
class AnimatorExtension {
 public:
  // Legacy animation: when the target has a clip of that name, InnerPlay.
  static void PlayWithTime(engine::Animation* target, const std::string& clipName, float targetTime = 0);
  // Plays the state (stopping the others of its layer), then, when time > 0, puts it at time seconds.
  static void InnerPlay(engine::Animation* target, const std::string& clipName, float time);
  // Puts the state (the default clip's when clipName is empty) at its length: it finishes on the next
  // update and is not stopped. Nothing when neither names a state.
  static void Kill(engine::Animation* target, const std::string& clipName);
  // The state of that name (the default clip's when empty), or nullptr.
  static engine::AnimationState* GetState(engine::Animation* target, const std::string& stateName);
  static void SetSpeed(engine::Animation* target, const std::string& clipName, float speed);
  static float GetSpeed(engine::Animation* target, const std::string& clipName);
  // Speed 0, or 1: an earlier speed is not restored.
  static void Pause(engine::Animation* target, const std::string& clipName, bool pause);

  // Animator: the first clip of its controller's list with that name, or nullptr.
  static engine::AnimationClip* GetClip(engine::Animator* animator, const std::string& clipName);
  // When the animator's controller has the clip, InnerPlay.
  static void PlayWithTime(engine::Animator* target, const std::string& clipName, float targetTime = 0);
  // Plays the state named like the clip on the first layer holding it, at time over the clip's length,
  // clamped to 0..1.
  static void InnerPlay(engine::Animator* target, const engine::AnimationClip& clip, float time);

  // Timeline director: stops it, sets its time to startTime and plays it; a missing director is logged.
  static void PlayFromStartSeconds(engine::PlayableDirector* director, double startTime);
  static void InnerPlayFromStartSeconds(engine::PlayableDirector* director, double startTime);
};
