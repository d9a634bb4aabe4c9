// CameraShake: the one shake of the main camera, a short eased swing of its object's rotation, with three
// preset strengths for each of two axes.
#pragma once

#include "engine/animation_curve.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/task.h"
#include "tween/tween.h"

// UpAndDown turns the camera about its local y axis (the picture sweeps sideways), LeftAndRight about its
// local x axis (the picture tilts up and down). Each swings toward the angle and back as its curve says,
// and the rotation is set back to zero once the shake's time is up, whatever the curve.
class CameraShake : public engine::Behaviour {
 public:
  // Degrees, used by UpAndDown and LeftAndRight when given 0.
  float Y_Power_Self = 0;
  float X_Power_Self = 0;
  engine::AnimationCurve UpAndDownCurve;
  engine::AnimationCurve LeftAndRightCurve;
  // Seconds, used when a shake is given 0.
  float ShakeTime = 0;

  // The last CameraShake created; cleared when any of them is destroyed.
  static inline engine::Ref<CameraShake> Instance;
  // The shake running, or an inert tween.
  tween::Tween ShakeTween;

  ~CameraShake() override;

  // Stops the running shake, then tweens the local rotation to (0, angle, 0) by the shortest way over
  // the duration, eased by UpAndDownCurve, and starts DelayForUD. 0 selects ShakeTime, Y_Power_Self.
  void UpAndDown(float Time_Get, float Y_Power_Get);
  // As UpAndDown toward (angle, 0, 0) with LeftAndRightCurve, ShakeTime and X_Power_Self; it first logs
  // the camera's world rotation.
  void LeftAndRight(float Time_Get, float X_Power_Get);
  void HugeShakeUD() { UpAndDown(0.2f, 0.25f); }
  void HugeShakeLR() { LeftAndRight(0.2f, 0.22f); }
  void NormalShakeUD() { UpAndDown(0.15f, 0.1f); }
  void NormalShakeLR() { LeftAndRight(0.15f, 0.085f); }
  void SmallShakeUD() { UpAndDown(0.1f, 0.05f); }
  void SmallShakeLR() { LeftAndRight(0.1f, 0.035f); }
  // Kills a shake that is running, without completing it, and sets the local rotation to zero.
  void StopShakeTween();
  // Waits Realtime seconds of scaled time, then sets the local rotation to zero. A later shake does not
  // stop it: it still zeroes the rotation when its own time is up.
  engine::Task<void> DelayForUD(float Realtime);

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Shake(float duration, engine::Vector3 angles, const engine::AnimationCurve& curve);
};
