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

  if (!looping || length <= 0) {
    auto visit = [&](const AnimationEvent& event) {
      if (event.time >= 0 && event.time <= length && Met(event.time, from, to, includeFrom))
        met.push_back(event);
    };
    if (forward) {
      std::for_each(events.begin(), events.end(), visit);
    } else {
      std::for_each(events.rbegin(), events.rend(), visit);
    }
    return met;
  }

  // Arriving exactly where a pass ends meets the events at that end and those at the start of the next
  // pass; leaving from there meets only the next pass's. Going backwards, the pass below the boundary
  // is the one arrived in.
  double first = std::floor(from / length);
  double last = std::floor(to / length) - (forward ? 0 : 1);
  if (forward) {
    last = std::min(last, first + kMaxPasses);
    for (double pass = first; pass <= last; ++pass) {
      for (const AnimationEvent& event : events) {
        if (event.time < 0 || event.time > length) continue;
        if (Met(pass * length + event.time, from, to, includeFrom)) met.push_back(event);
      }
    }
  } else {
    last = std::max(last, first - kMaxPasses);
    for (double pass = first; pass >= last; --pass) {
      for (auto it = events.rbegin(); it != events.rend(); ++it) {
        if (it->time < 0 || it->time > length) continue;
        if (Met(pass * length + it->time, from, to, includeFrom)) met.push_back(*it);
      }
    }
  }
  return met;
}

}  // namespace engine::detail
