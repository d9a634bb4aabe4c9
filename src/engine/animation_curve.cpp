/*
 * Evaluates a curve through keys that the constructor checks and sorts once, so that Evaluate can
 * find its segment by binary search.
 */
#include "engine/animation_curve.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine {

AnimationCurve::AnimationCurve(std::initializer_list<Keyframe> keys)
    : AnimationCurve(std::vector<Keyframe>(keys)) {}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) {
  for (std::size_t i = 0; i < keys_.size(); ++i) {
    if (!std::isfinite(keys_[i].time) || !std::isfinite(keys_[i].value)) {
      throw std::invalid_argument(
          fmt::format("engine::AnimationCurve: key {} has time {} and value {}; both must be finite numbers",
                      i, keys_[i].time, keys_[i].value));
    }
  }
  // Runs after the check above because a NaN time would break the ordering that sorting relies on.
  // Stable, so that two keys at one time keep their order and form a jump.
  std::stable_sort(keys_.begin(), keys_.end(),
                   [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

AnimationCurve AnimationCurve::StraightRamp() {
  return AnimationCurve{{0, 0, 0, 1}, {1, 1, 1, 0}};
}

float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0;
  // Also catches NaN, which compares false with every key.
  if (!(time > keys_.front().time)) return keys_.front().value;
  if (time >= keys_.back().time) return keys_.back().value;

  // The segment with left.time <= time < right.time; keys of equal time form no segment of their own.
  auto right = std::upper_bound(keys_.begin(), keys_.end(), time,
                                [](float t, const Keyframe& key) { return t < key.time; });
  // The early returns leave a time strictly between the first and last keys, so `right` is neither
  // begin nor end.
  const Keyframe& a = *(right - 1);
  const Keyframe& b = *right;
  if (!std::isfinite(a.outTangent) || !std::isfinite(b.inTangent)) return a.value;

  const float span = b.time - a.time;
  const float s = (time - a.time) / span;
  const float s2 = s * s;
  const float s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  // Tangents are slopes per unit of time while s runs from 0 to 1, hence the factor span. On
  // StraightRamp at 0.25 the terms are 0 + 0.140625 + 0.15625 - 0.046875 = 0.25.
  return h00 * a.value + h10 * span * a.outTangent + h01 * b.value + h11 * span * b.inTangent;
}

}  // namespace engine
