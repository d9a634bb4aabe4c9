/*
 * Publishes the two shake components to Lua, so that scripts can tune powers, curves and times and
 * start or stop shakes. CameraShake offers its static Instance, its tunable fields, the six
 * presets and the two general shakes they build on. AnimationMainCamShake adds its own values and
 * two triggers, which act on that same Instance.
 */
#include "presentation/camera/camera_lua.h"

#include "lua/exports.h"
#include "presentation/camera/animation_main_cam_shake.h"
#include "presentation/camera/camera_shake.h"

void RegisterPresentationCameraLua(lua::Exports& exports) {
  // Instance is looked up on each read, so a script sees the camera shake current at that moment.
  // Instance and ShakeTween have getters only, while the fields can also be written.
  exports.Class<CameraShake, engine::Behaviour>("CameraShake")
      .StaticProperty("Instance", [] { return CameraShake::Instance.Get(); })
      .Field("Y_Power_Self", &CameraShake::Y_Power_Self)
      .Field("X_Power_Self", &CameraShake::X_Power_Self)
      .Field("UpAndDownCurve", &CameraShake::UpAndDownCurve)
      .Field("LeftAndRightCurve", &CameraShake::LeftAndRightCurve)
      .Field("ShakeTime", &CameraShake::ShakeTime)
      .Property("ShakeTween", [](const CameraShake& shake) { return shake.ShakeTween; })
      .Method("UpAndDown", &CameraShake::UpAndDown)
      .Method("LeftAndRight", &CameraShake::LeftAndRight)
      .Method("HugeShakeUD", &CameraShake::HugeShakeUD)
      .Method("HugeShakeLR", &CameraShake::HugeShakeLR)
      .Method("NormalShakeUD", &CameraShake::NormalShakeUD)
      .Method("NormalShakeLR", &CameraShake::NormalShakeLR)
      .Method("SmallShakeUD", &CameraShake::SmallShakeUD)
      .Method("SmallShakeLR", &CameraShake::SmallShakeLR)
      .Method("StopShakeTween", &CameraShake::StopShakeTween)
      // A frame routine of the shake: started on it at once.
      .Method("DelayForUD",
              [](CameraShake& shake, float seconds) { shake.StartRoutine(shake.DelayForUD(seconds)); });

  // The values set here replace the CameraShake defaults only where they are not 0.
  exports.Class<AnimationMainCamShake, engine::Behaviour>("AnimationMainCamShake")
      .Field("TurnOn", &AnimationMainCamShake::TurnOn)
      .Field("UpDownTime", &AnimationMainCamShake::UpDownTime)
      .Field("Y_Power_Get", &AnimationMainCamShake::Y_Power_Get)
      .Field("LeftRightTime", &AnimationMainCamShake::LeftRightTime)
      .Field("X_Power_Get", &AnimationMainCamShake::X_Power_Get)
      .Method("ShakeUD", &AnimationMainCamShake::ShakeUD)
      .Method("ShakeLR", &AnimationMainCamShake::ShakeLR);
}
