/*
 * Turns press and release into a move of the target's local position, worked out from the captured
 * rest position and run by the base class.
 */
#include "presentation/my_button_offset.h"

#include <functional>

#include "tween/position_tweener.h"

MyButtonOffset::~MyButtonOffset() = default;

void MyButtonOffset::DoStart() {
  if (engine::Transform* target = tweenTarget.Get()) mPos = target->LocalPosition();
}

void MyButtonOffset::OnPress(bool isPressed) {
  if (!Enabled()) return;
  // A press can come before Start; mPos must be captured before the goal is computed from it.
  StartOnce();
  const engine::Vector3 goal =
      presentation_detail::PressGoal(isPressed, Interactable(), mPos, hover, pressed, std::plus<>());
  const MyButtonConfig* config = commonConfig.Get();
  const engine::AnimationCurve& curve =
      useCommonConfig && config != nullptr ? config->offsetAnimationCurve : animationCurve;
  Move<tween::PositionTweener>(goal, duration, curve, useTimeScale);
}

void MyButtonOffset::OnDisable() {
  Restore<tween::PositionTweener>(mPos);
}
