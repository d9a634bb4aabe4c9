/*
 * Turns press and release into a change of the target's local scale, worked out from the captured
 * rest scale and run by the base class.
 */
#include "presentation/my_button_scale.h"

#include "tween/scale_tweener.h"

MyButtonScale::~MyButtonScale() = default;

void MyButtonScale::DoStart() {
  if (engine::Transform* target = tweenTarget.Get()) mScale = target->LocalScale();
}

void MyButtonScale::OnPress(bool isPressed) {
  if (!Enabled()) return;
  StartOnce();
  // The factors apply to the rest scale, not the current one, so repeated presses do not build up:
  // rest 2 with 1.1 gives 2.2 each time.
  const engine::Vector3 goal = presentation_detail::PressGoal(isPressed, Interactable(), mScale, hover,
                                                              pressed, &engine::Vector3::Scale);
  const MyButtonConfig* config = commonConfig.Get();
  const engine::AnimationCurve& curve =
      useCommonConfig && config != nullptr ? config->scaleAnimationCurve : animationCurve;
  Move<tween::ScaleTweener>(goal, duration, curve, useTimeScale);
}

void MyButtonScale::OnDisable() {
  Restore<tween::ScaleTweener>(mScale);
}
