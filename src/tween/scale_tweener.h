// The property tweener of a scene object's local scale.
#pragma once

#include "engine/math.h"
#include "tween/value_tweener.h"

namespace tween {

// Tweens a scene object's local scale. Construction sets both ends to one, so a component whose
// ends nobody has set yet names unit scale, and Begin hands its goal on to BeginTo.
class ScaleTweener : public ValueTweener<engine::Vector3> {
 public:
  ScaleTweener() {
    from = engine::Vector3::One();
    to = engine::Vector3::One();
  }

  engine::Vector3 Value() const override;
  void SetValue(engine::Vector3 scale) override;

  static ScaleTweener& Begin(engine::SceneObject& go, float duration, engine::Vector3 scale,
                             const engine::AnimationCurve* curve = nullptr) {
    return BeginTo<ScaleTweener>(go, duration, scale, curve);
  }
};

}  // namespace tween
