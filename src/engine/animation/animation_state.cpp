/*
 * Holds the playback position of one clip and notes every start, stop or jump through Moved, which
 * is how Animation::Advance learns that a receiver has interfered with its step. Changing the
 * speed is not noted, so a step in progress goes on.
 */
#include "engine/animation/animation_state.h"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>

namespace engine {

AnimationState::AnimationState(std::string name, std::shared_ptr<AnimationClip> clip, int layer)
    : name_(std::move(name)), clip_(std::move(clip)), layer_(layer) {
  // The message reads name_ because the parameter has been moved from by now.
  if (!clip_) throw std::invalid_argument(fmt::format("AnimationState \"{}\": no clip given", name_));
}

void AnimationState::SetTime(float seconds) {
  if (!std::isfinite(seconds)) {
    throw std::invalid_argument(
        fmt::format("AnimationState::SetTime: state \"{}\" given {} s; a time is finite", name_, seconds));
  }
  time_ = seconds;
  Moved(true);
}

float AnimationState::NormalizedTime() const {
  const float length = clip_->Length();
  // Not wrapped for loops: 3 s into a 2 s clip gives 1.5.
  return length > 0 ? static_cast<float>(time_ / length) : 0.0f;
}

void AnimationState::SetNormalizedTime(float normalized) {
  SetTime(normalized * clip_->Length());
}

void AnimationState::SetSpeed(float speed) {
  if (!std::isfinite(speed)) {
    throw std::invalid_argument(
        fmt::format("AnimationState::SetSpeed: state \"{}\" given {}; a speed is finite", name_, speed));
  }
  speed_ = speed;
}

void AnimationState::SetEnabled(bool enabled) {
  // Enabling a state that is already playing must not count as a move, or it would cut off the
  // step in progress.
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Moved(enabled);
}

void AnimationState::StopAndRewind() {
  enabled_ = false;
  time_ = 0;
  Moved(true);
}

}  // namespace engine
