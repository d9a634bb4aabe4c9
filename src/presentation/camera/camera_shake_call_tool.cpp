/*
 * Fires one preset camera shake each time the component is enabled, through a routine that may
 * wait first. The routine's id is kept so that disabling can cancel a shake still waiting.
 */
#include "presentation/camera/camera_shake_call_tool.h"

#include "engine/log.h"
#include "presentation/camera/camera_shake.h"

CameraShakeCallTool::~CameraShakeCallTool() = default;

void CameraShakeCallTool::OnEnable() {
  delay_call_shake_ = StartRoutine(DelayCallShake());
}

void CameraShakeCallTool::OnDisable() {
  StopRoutine(delay_call_shake_);
  // The CameraShake is shared, so this also ends a shake that another caller started.
  if (CameraShake* shake = CameraShake::Instance.Get()) shake->StopShakeTween();
}

engine::Task<void> CameraShakeCallTool::DelayCallShake() {
  // Zero or a negative delay goes straight to the shake.
  if (DelayTime > 0) co_await engine::Wait{DelayTime};
  CallShake();
}

void CameraShakeCallTool::CallShake() {
  CameraShake* shake = CameraShake::Instance.Get();
  if (shake == nullptr) {
    engine::Log::Warning("[CameraShakeCallTool] CallShake: no CameraShake is active");
    return;
  }
  // LeftAndRight with Normal gives NormalShakeUD: 0.15 seconds toward 0.1 degrees about y.
  const bool sideways = ShakeDirection == ShakeDirectionType::LeftAndRight;
  switch (ShakePower) {
    case ShakePowerType::Huge:
      sideways ? shake->HugeShakeUD() : shake->HugeShakeLR();
      break;
    case ShakePowerType::Normal:
      sideways ? shake->NormalShakeUD() : shake->NormalShakeLR();
      break;
    case ShakePowerType::Small:
      sideways ? shake->SmallShakeUD() : shake->SmallShakeLR();
      break;
  }
}
