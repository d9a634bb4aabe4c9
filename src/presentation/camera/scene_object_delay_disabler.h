// SceneObjectDelayDisabler: deactivates its object a fixed time after each activation.
#pragma once

#include "engine/component.h"
#include "engine/task.h"

class SceneObjectDelayDisabler : public engine::Behaviour {
 public:
  float delayTime = 0;
  // Whether the delay follows scaled time; false: real time.
  bool timeScale = true;

  ~SceneObjectDelayDisabler() override;

  // Waits delayTime seconds, then deactivates the own scene object. Deactivation ends the routine, so
  // each activation starts a new countdown.
  engine::Task<void> DelayDisable();

 protected:
  void OnEnable() override;
};
