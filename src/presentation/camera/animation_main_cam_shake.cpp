/*
 * Forwards two animation events to the current CameraShake instance, with the time and power taken
 * from this component's fields. The instance is fetched for each shake and not kept.
 */
#include "presentation/camera/animation_main_cam_shake.h"

#include "engine/log.h"
#include "presentation/camera/camera_shake.h"

namespace {

CameraShake* LiveShake(const char* operation) {
  CameraShake* shake = CameraShake::Instance.Get();
  if (shake == nullptr) {
    engine::Log::Warning(std::string("[AnimationMainCamShake] ") + operation + ": no CameraShake is active");
  }
  return shake;
}

}  // namespace

AnimationMainCamShake::~AnimationMainCamShake() = default;

void AnimationMainCamShake::ShakeUD() {
  // Tested before LiveShake, so a component that is switched off does not log a missing shake
  // either; ReceiveAnimationEvent still reports the event as handled.
  if (!TurnOn) return;
  if (CameraShake* shake = LiveShake("ShakeUD")) shake->UpAndDown(UpDownTime, Y_Power_Get);
}

void AnimationMainCamShake::ShakeLR() {
  if (!TurnOn) return;
  if (CameraShake* shake = LiveShake("ShakeLR")) shake->LeftAndRight(LeftRightTime, X_Power_Get);
}

bool AnimationMainCamShake::ReceiveAnimationEvent(const engine::AnimationEvent& event) {
  if (event.functionName == "ShakeUD") {
    ShakeUD();
  } else if (event.functionName == "ShakeLR") {
    ShakeLR();
  } else {
    return false;
  }
  return true;
}
