// The property tweener of a scene object's local position.
#pragma once

#include "engine/animation_curve.h"
#include "engine/math.h"
#include "engine/scene_object.h"
#include "tween/property_tweener.h"

namespace tween {

class PositionTweener : public PropertyTweener {
 public:
  engine::Vector3 from;
  engine::Vector3 to;

  // The local position of the tweener's own object.
  engine::Vector3 Value() const;
  void SetValue(engine::Vector3 position);

  // Runs the object's local position from where it is to `position`; with no positive duration it is
  // there at once and the tweener is left disabled.
  static PositionTweener& Begin(engine::SceneObject& go, float duration, engine::Vector3 position,
                                const engine::AnimationCurve* curve = nullptr);

  void SetStartToCurrentValue() override { from = Value(); }
  void SetEndToCurrentValue() override { to = Value(); }

 protected:
  // Not clamped: an overshooting curve overshoots the position.
  void OnUpdate(float factor, bool isFinished) override;
};

}  // namespace tween
