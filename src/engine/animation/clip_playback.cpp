#include "engine/animation/clip_playback.h"

#include <algorithm>
#include <cmath>

namespace engine::detail {

namespace {

constexpr double kMaxPasses = 1000;

bool Met(double at, double from, double to, bool includeFrom) {
  if (to >= from) return (at > from || (includeFrom && at == from)) && at <= to;
  return (at < from || (includeFrom && at == from)) && at >= to;
}

}  // namespace

std::vector<AnimationEvent> EventsPassed(const AnimationClip& clip, double from, double to, bool includeFrom,
                                         bool looping) {
  std::vector<AnimationEvent> met;
  const std::vector<AnimationEvent>& events = clip.Events();
  if (events.empty()) return met;
  const double length = clip.Length();
  const bool forward = to >= from;
  // The events of the pass that begins `start` seconds into playback, in the order playback meets them.
  auto meetPass = [&](double start) {
    auto visit = [&](const AnimationEvent& event) {
      if (event.time >= 0 && event.time <= length && Met(start + event.time, from, to, includeFrom))
        met.push_back(event);
    };
    if (forward) {
      std::for_each(events.begin(), events.end(), visit);
    } else {
      std::for_each(events.rbegin(), events.rend(), visit);
    }
  };

  if (!looping || length <= 0) {
    meetPass(0);
    return met;
  }

  // Arriving exactly where a pass ends meets the events at that end and those at the start of the next
  // pass; leaving from there meets only the next pass's. Going backwards, the pass below the boundary
  // is the one arrived in. The passes are counted rather than stepped through, since far out (or at an
  // infinite time) adding one to a pass's number does not change it; where they cannot be counted, no
  // pass is where playback is.
  const double first = std::floor(from / length);
  const double last = std::floor(to / length) - (forward ? 0 : 1);
  const double after = forward ? last - first : first - last;
  if (!(after >= 0)) return met;
  const int count = static_cast<int>(std::min(after, kMaxPasses));
  for (int i = 0; i <= count; ++i) meetPass((forward ? first + i : first - i) * length);
  return met;
}

}  // namespace engine::detail
