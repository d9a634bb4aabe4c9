// AnimationMainCamShake: lets animation events shake the main camera with values of its own.
#pragma once

#include "engine/animation/animation_event.h"
#include "engine/component.h"

// Each value left at 0 selects the CameraShake's own. Without a live CameraShake.Instance a shake is
// skipped with a warning.
class AnimationMainCamShake : public engine::Behaviour, public engine::AnimationEventReceiver {
 public:
  bool TurnOn = true;
  float UpDownTime = 0;
  float Y_Power_Get = 0;
  float LeftRightTime = 0;
  float X_Power_Get = 0;

  ~AnimationMainCamShake() override;

  // CameraShake.Instance.UpAndDown(UpDownTime, Y_Power_Get), when TurnOn.
  void ShakeUD();
  // CameraShake.Instance.LeftAndRight(LeftRightTime, X_Power_Get), when TurnOn.
  void ShakeLR();

  bool ReceiveAnimationEvent(const engine::AnimationEvent& event) override;
};
