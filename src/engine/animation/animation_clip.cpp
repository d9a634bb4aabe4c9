/*
 * Keeps a clip's length, wrap mode and events valid for the states that play it. The setters check
 * their input before they change a member, so a call refused with std::invalid_argument leaves the
 * clip as it was, and both ways of adding events keep events_ sorted by time.
 */
#include "engine/animation/animation_clip.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine {

namespace {

void CheckEvent(const AnimationClip& clip, const AnimationEvent& event, const char* operation) {
  // A NaN time compares false with everything and would break the sorting below. The time is not
  // checked against the clip's length.
  if (!std::isfinite(event.time)) {
    throw std::invalid_argument(fmt::format("{}: event \"{}\" of clip \"{}\" has time {}; it must be finite",
                                            operation, event.functionName, clip.Name(), event.time));
  }
  if (event.functionName.empty()) {
    throw std::invalid_argument(fmt::format("{}: an event of clip \"{}\" at {} s names no function",
                                            operation, clip.Name(), event.time));
  }
}

}  // namespace

AnimationClip::AnimationClip(std::string name, float length, WrapMode wrapMode) : Object(std::move(name)) {
  // length_ and wrap_mode_ have no initialisers of their own; these two calls give them their
  // first values.
  SetLength(length);
  SetWrapMode(wrapMode);
}

AnimationClip::~AnimationClip() = default;

void AnimationClip::SetLength(float seconds) {
  if (!std::isfinite(seconds) || seconds < 0) {
    throw std::invalid_argument(fmt::format(
        "AnimationClip::SetLength: clip \"{}\" given {} s; a length is a finite, non-negative number", Name(),
        seconds));
  }
  length_ = seconds;
}

void AnimationClip::SetEvents(std::vector<AnimationEvent> events) {
  for (const AnimationEvent& event : events) CheckEvent(*this, event, "AnimationClip::SetEvents");
  std::stable_sort(events.begin(), events.end(),
                   [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  events_ = std::move(events);
}

void AnimationClip::AddEvent(AnimationEvent event) {
  CheckEvent(*this, event, "AnimationClip::AddEvent");
  // The first event later than the new one: with events at 0.5, 1, 1 and 2, a new one at 1 goes in
  // before the 2, behind its equals.
  auto at = std::upper_bound(events_.begin(), events_.end(), event.time,
                             [](float time, const AnimationEvent& e) { return time < e.time; });
  events_.insert(at, std::move(event));
}

}  // namespace engine
