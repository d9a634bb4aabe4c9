// The property tweener of a scene object's local position.
#pragma once

#include "engine/math.h"
#include "tween/value_tweener.h"

namespace tween {

class PositionTweener : public ValueTweener<engine::Vector3> {
 public:
  engine::Vector3 Value() const override;
  void SetValue(engine::Vector3 position) override;

  static PositionTweener& Begin(engine::SceneObject& go, float duration, engine::Vector3 position,
                                const engine::AnimationCurve* curve = nullptr) {
    return BeginTo<PositionTweener>(go, duration, position, curve);
  }
};

}  // namespace tween
