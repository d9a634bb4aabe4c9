// CameraShakeCallTool: a preset shake of the main camera, optionally after a delay, whenever its object is
// enabled.
#pragma once

#include "engine/component.h"
#include "engine/task.h"

// The motion seen on screen: LeftAndRight runs CameraShake's UpAndDown, which sweeps the picture sideways,
// and UpAndDown runs its LeftAndRight, which tilts it up and down.
enum class ShakeDirectionType { LeftAndRight = 0, UpAndDown = 1 };
enum class ShakePowerType { Huge = 0, Normal = 1, Small = 2 };

class CameraShakeCallTool : public engine::Behaviour {
 public:
  ShakeDirectionType ShakeDirection = ShakeDirectionType::LeftAndRight;
  ShakePowerType ShakePower = ShakePowerType::Huge;
  float DelayTime = 0;

  ~CameraShakeCallTool() override;

  // Waits DelayTime seconds of scaled time when above 0, then CallShake.
  engine::Task<void> DelayCallShake();
  // The preset of the direction and power on CameraShake.Instance; skipped with a warning without one.
  void CallShake();

 protected:
  void OnEnable() override;
  // Stops DelayCallShake and the running shake.
  void OnDisable() override;

 private:
  engine::RoutineId delay_call_shake_ = 0;
};
