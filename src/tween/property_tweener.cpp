/*
 * Advances a factor by frame time and hands it to OnUpdate, shaped by the method and then by the
 * curve. Update first uses up the delay, then adds dt / duration until the factor reaches 1, where
 * it sends the last step and disables the tweener. Both resets rewind this state and stamp the
 * current frame, which Update then skips.
 */
#include "tween/property_tweener.h"

#include <cmath>

#include "engine/math.h"
#include "engine/world.h"

namespace tween {

namespace {

float Shape(PropertyTweener::Method method, float f) {
  // The ends stay exact, so that the last step lands on the end value.
  if (f <= 0) return 0;
  if (f >= 1) return 1;
  constexpr float kPi = engine::Mathf::PI;
  switch (method) {
    case PropertyTweener::Method::Linear:
      return f;
    case PropertyTweener::Method::EaseIn:
      return 1 - std::cos(f * kPi / 2);
    case PropertyTweener::Method::EaseOut:
      return std::sin(f * kPi / 2);
    case PropertyTweener::Method::EaseInOut:
      return (1 - std::cos(f * kPi)) / 2;
  }
  return f;
}

}  // namespace

void PropertyTweener::Sample(float factor, bool isFinished) {
  // NaN would pass both end checks in Shape, as every comparison with it is false, so it counts as
  // the start.
  const float shaped = Shape(method, std::isnan(factor) ? 0.0f : factor);
  OnUpdate(animationCurve.Length() > 0 ? animationCurve.Evaluate(shaped) : shaped, isFinished);
}

void PropertyTweener::ResetToBeginning() {
  mStarted = false;
  mFactor = 0;
  mResetFrame = CurrentFrame();
  Sample(0, false);
}

void PropertyTweener::PlayForward() {
  SetEnabled(true);
}

void PropertyTweener::Replay() {
  ResetToBeginning();
  PlayForward();
}

void PropertyTweener::FinishIfInstant() {
  if (duration > 0) return;
  mFactor = 1;
  Sample(1, true);
  SetEnabled(false);
}

// Applies nothing, unlike ResetToBeginning: Begin calls this before the kind has set its start and
// end. A null curve keeps the present one.
void PropertyTweener::Reset(float newDuration, float newDelay, const engine::AnimationCurve* curve) {
  duration = newDuration;
  delay = newDelay;
  if (curve) animationCurve = *curve;
  mStarted = false;
  mFactor = 0;
  mResetFrame = CurrentFrame();
}

std::int64_t PropertyTweener::CurrentFrame() const {
  return GetSceneObject().GetWorld().Time().FrameCount();
}

void PropertyTweener::Update() {
  const engine::FrameClock& clock = GetSceneObject().GetWorld().Time();
  if (clock.FrameCount() == mResetFrame) return;
  float dt = ignoreTimeScale ? clock.UnscaledDeltaTime() : clock.DeltaTime();
  if (!mStarted) {
    mStarted = true;
    mDelayLeft = delay > 0 ? delay : 0;
  }
  // With 0.01 s of delay left and a frame of 0.016 s, the remaining 0.006 s moves the factor.
  if (mDelayLeft > 0) {
    mDelayLeft -= dt;
    if (mDelayLeft > 0) return;
    // What is left of this frame after the delay counts towards the factor.
    dt = -mDelayLeft;
    mDelayLeft = 0;
  }
  mFactor = duration > 0 ? mFactor + dt / duration : 1;
  if (mFactor >= 1) {
    mFactor = 1;
    Sample(1, true);
    SetEnabled(false);
  } else {
    Sample(mFactor, false);
  }
}

}  // namespace tween
