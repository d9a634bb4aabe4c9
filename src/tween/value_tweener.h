// The property tweener of one value read and written through its object: from, to, and the blend.
#pragma once

#include "engine/animation_curve.h"
#include "engine/scene_object.h"
#include "tween/property_tweener.h"

namespace tween {

// T blends as from * (1 - f) + to * f. Not clamped: an overshooting curve overshoots the value.
template <class T>
class ValueTweener : public PropertyTweener {
 public:
  T from{};
  T to{};

  virtual T Value() const = 0;
  virtual void SetValue(T value) = 0;

  void SetStartToCurrentValue() override { from = Value(); }
  void SetEndToCurrentValue() override { to = Value(); }

 protected:
  void OnUpdate(float factor, bool /*isFinished*/) override { SetValue(from * (1 - factor) + to * factor); }

  // Runs the value from what it is now to `target`; with no positive duration it is there at once and
  // the tweener is left disabled.
  template <class Derived>
  static Derived& BeginTo(engine::SceneObject& go, float duration, T target,
                          const engine::AnimationCurve* curve) {
    Derived& tweener = PropertyTweener::Begin<Derived>(go, duration, 0, curve);
    tweener.from = tweener.Value();
    tweener.to = target;
    tweener.FinishIfInstant();
    return tweener;
  }
};

}  // namespace tween
