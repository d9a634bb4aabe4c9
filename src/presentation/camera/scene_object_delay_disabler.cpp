/*
 * Starts a countdown on every enabling, in scaled or real time as timeScale says, and switches its
 * own object off at the end.
 */
#include "presentation/camera/scene_object_delay_disabler.h"

#include "engine/scene_object.h"

SceneObjectDelayDisabler::~SceneObjectDelayDisabler() = default;

void SceneObjectDelayDisabler::OnEnable() {
  StartRoutine(DelayDisable());
}

engine::Task<void> SceneObjectDelayDisabler::DelayDisable() {
  if (timeScale) {
    co_await engine::Wait{delayTime};
  } else {
    co_await engine::WaitRealtime{delayTime};
  }
  GetSceneObject().SetActive(false);
}
