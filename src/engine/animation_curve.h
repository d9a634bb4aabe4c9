// Keyed animation curves: cubic Hermite segments between keys, held flat outside them.
#pragma once

#include <initializer_list>
#include <vector>

namespace engine {

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;   // slope arriving at the key
  float outTangent = 0;  // slope leaving it

  friend constexpr bool operator==(const Keyframe&, const Keyframe&) = default;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Keys are kept in time order, keys of equal time in the order given. Throws std::invalid_argument for
  // a key whose time or value is not finite.
  AnimationCurve(std::initializer_list<Keyframe> keys);
  explicit AnimationCurve(std::vector<Keyframe> keys);

  // (0, 0) to (1, 1) with slope 1 between them: evaluates to its input on 0..1. The default ease of many
  // presentation components.
  static AnimationCurve StraightRamp();

  // 0 without keys. Before the first key its value, after the last key its value. Between two keys the
  // cubic Hermite segment through their values with the left key's out-tangent and the right key's
  // in-tangent; an infinite tangent on either side makes the segment a step that holds the left value.
  float Evaluate(float time) const;

  const std::vector<Keyframe>& Keys() const { return keys_; }
  int Length() const { return static_cast<int>(keys_.size()); }

  friend bool operator==(const AnimationCurve&, const AnimationCurve&) = default;

 private:
  std::vector<Keyframe> keys_;
};

}  // namespace engine
