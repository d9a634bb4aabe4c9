// The property tweener base: a behaviour that, while enabled, runs a factor from 0 to 1 over its duration
// after its delay and hands the shaped factor to its subclass once per frame.
#pragma once

#include <cstdint>
#include <type_traits>

#include "engine/animation_curve.h"
#include "engine/component.h"
#include "engine/scene_object.h"

namespace tween {

class PropertyTweener : public engine::Behaviour {
 public:
  // How the factor is shaped before the curve maps it.
  enum class Method { Linear, EaseIn, EaseOut, EaseInOut };

  Method method = Method::Linear;
  // Maps the shaped factor; may leave 0..1 to overshoot. Without keys it leaves the factor as it is.
  engine::AnimationCurve animationCurve = engine::AnimationCurve::StraightRamp();
  // Follow the unscaled frame time instead of the scaled one.
  bool ignoreTimeScale = false;
  float delay = 0;
  float duration = 1;

  // How far the tweener has come, 0..1, before shaping.
  float TweenFactor() const { return mFactor; }
  // Applies a factor (clamped to 0..1, shaped by the method, mapped by the curve) now, through OnUpdate.
  void Sample(float factor, bool isFinished);
  // Back to the start: the factor is 0, the delay will run again, and the start is applied now.
  void ResetToBeginning();
  // Runs on from the current factor towards 1: enables the tweener.
  void PlayForward();
  // ResetToBeginning, then PlayForward.
  void Replay();
  virtual void SetStartToCurrentValue() {}
  virtual void SetEndToCurrentValue() {}

  // The tweener of kind T on the object, added when there is none, reset to its beginning with this
  // duration and delay, and this curve when one is given, and enabled. Kinds set their start and end after
  // this and then call FinishIfInstant.
  template <class T>
  static T& Begin(engine::SceneObject& go, float duration, float delay = 0,
                  const engine::AnimationCurve* curve = nullptr);

 protected:
  // The shaped factor (outside 0..1 when the curve overshoots) and whether this is the last step.
  virtual void OnUpdate(float factor, bool isFinished) = 0;
  // Without a positive duration: applies the end now, as the last step, and disables the tweener.
  void FinishIfInstant();
  void Update() override;

 private:
  void Reset(float newDuration, float newDelay, const engine::AnimationCurve* curve);
  std::int64_t CurrentFrame() const;

  bool mStarted = false;  // the delay has been taken up
  float mDelayLeft = 0;
  float mFactor = 0;
  // A reset during a frame is not advanced in that same frame.
  std::int64_t mResetFrame = -1;
};

template <class T>
T& PropertyTweener::Begin(engine::SceneObject& go, float duration, float delay,
                          const engine::AnimationCurve* curve) {
  static_assert(std::is_base_of_v<PropertyTweener, T>, "PropertyTweener::Begin needs a kind of tweener");
  T* tweener = nullptr;
  for (T* candidate : go.GetComponents<T>()) {
    if (!candidate->IsDestroying()) {
      tweener = candidate;
      break;
    }
  }
  if (!tweener) tweener = &go.AddComponent<T>();
  PropertyTweener& base = *tweener;
  base.Reset(duration, delay, curve);
  base.SetEnabled(true);
  return *tweener;
}

}  // namespace tween
