// The property tweener of a scene object's local scale.
#pragma once

#include "engine/animation_curve.h"
#include "engine/math.h"
#include "engine/scene_object.h"
#include "tween/property_tweener.h"

namespace tween {

class ScaleTweener : public PropertyTweener {
 public:
  engine::Vector3 from = engine::Vector3::One();
  engine::Vector3 to = engine::Vector3::One();

  // The local scale of the tweener's own object.
  engine::Vector3 Value() const;
  void SetValue(engine::Vector3 scale);

  // Runs the object's local scale from what it is to `scale`; with no positive duration it is
  // there at once and the tweener is left disabled.
  static ScaleTweener& Begin(engine::SceneObject& go, float duration, engine::Vector3 scale,
                             const engine::AnimationCurve* curve = nullptr);

  void SetStartToCurrentValue() override { from = Value(); }
  void SetEndToCurrentValue() override { to = Value(); }

 protected:
  // Not clamped: an overshooting curve overshoots the scale.
  void OnUpdate(float factor, bool isFinished) override;
};

}  // namespace tween
