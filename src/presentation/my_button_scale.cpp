#include "presentation/my_button_scale.h"

#include "tween/scale_tweener.h"

MyButtonScale::~MyButtonScale() = default;

void MyButtonScale::DoStart() {
  if (engine::Transform* target = tweenTarget.Get()) mScale = target->LocalScale();
}

void MyButtonScale::OnPress(bool isPressed) {
  if (!Enabled()) return;
  StartOnce();
  using engine::Vector3;
  const Vector3 goal =
      isPressed ? Vector3::Scale(mScale, pressed) : (Interactable() ? Vector3::Scale(mScale, hover) : mScale);
  const MyButtonConfig* config = commonConfig.Get();
  const engine::AnimationCurve& curve =
      useCommonConfig && config != nullptr ? config->scaleAnimationCurve : animationCurve;
  Move<tween::ScaleTweener>(goal, duration, curve, useTimeScale);
}

void MyButtonScale::OnDisable() {
  Restore<tween::ScaleTweener>(mScale);
}
