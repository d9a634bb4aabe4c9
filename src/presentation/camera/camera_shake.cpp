/*
 * Swings the camera's local rotation with a tween and brings it back to zero. Both public shakes
 * follow one path: stop the running tween, replace zero arguments with the component's own values,
 * then hand over to Shake, which starts the tween and a timed reset.
 */
#include "presentation/camera/camera_shake.h"

#include <fmt/format.h>

#include "engine/log.h"
#include "engine/math.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "tween/shortcuts.h"

namespace {

// The engine's text form of a rotation: its four components with one decimal.
std::string RotationText(engine::Quaternion q) {
  return fmt::format("({:.1f}, {:.1f}, {:.1f}, {:.1f})", q.x, q.y, q.z, q.w);
}

}  // namespace

CameraShake::~CameraShake() = default;

// A second instance is reported but still takes over Instance.
void CameraShake::Awake() {
  if (Instance) engine::Log::Error("有2个CameraShake脚本被激活");
  Instance = this;
}

void CameraShake::OnDestroy() {
  StopShakeTween();
  Instance = nullptr;
}

void CameraShake::UpAndDown(float Time_Get, float Y_Power_Get) {
  // Zeroes the rotation first, so each swing starts from rest and not from wherever the last one
  // stood.
  StopShakeTween();
  const float duration = Time_Get == 0 ? ShakeTime : Time_Get;
  const float angle = Y_Power_Get == 0 ? Y_Power_Self : Y_Power_Get;
  Shake(duration, {0, angle, 0}, UpAndDownCurve);
}

void CameraShake::LeftAndRight(float Time_Get, float X_Power_Get) {
  engine::Log::Info("transform开开心心" + RotationText(GetTransform().Rotation()));
  StopShakeTween();
  const float duration = Time_Get == 0 ? ShakeTime : Time_Get;
  const float angle = X_Power_Get == 0 ? X_Power_Self : X_Power_Get;
  Shake(duration, {angle, 0, 0}, LeftAndRightCurve);
}

void CameraShake::Shake(float duration, engine::Vector3 angles, const engine::AnimationCurve& curve) {
  ShakeTween = tween::DoLocalRotate(GetTransform(), angles, duration);
  // The curve decides the way back: at value 1 the camera is at the full angle, at 0 at its start.
  ShakeTween.SetEase(curve);
  StartRoutine(DelayForUD(duration));
}

void CameraShake::StopShakeTween() {
  // Killing without completion leaves the camera in mid-swing, hence the reset that follows in
  // every case.
  if (ShakeTween.IsActive() && ShakeTween.IsPlaying()) ShakeTween.Kill(false);
  GetTransform().SetLocalEulerAngles({0, 0, 0});
}

engine::Task<void> CameraShake::DelayForUD(float Realtime) {
  co_await engine::Wait{Realtime};
  GetTransform().SetLocalEulerAngles({0, 0, 0});
}
