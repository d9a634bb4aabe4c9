// MyButtonToolBase: the base of the one-effect button tools, which follow the button's pointer through an
// event trigger they add at start.
#pragma once

#include "engine/animation_curve.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/event_data.h"
#include "engine/ui/event_trigger.h"
#include "presentation/button_feedback.h"
#include "presentation/my_button_config.h"
#include "tween/property_tweener.h"

class MyButtonToolBase : public engine::Behaviour {
 public:
  ~MyButtonToolBase() override;

  // Taken at start when empty: the button on this object, and its transform.
  engine::Ref<engine::Button> monitoringButton;
  engine::Ref<engine::Transform> tweenTarget;
  // The common configuration gives the tools their curve only.
  bool useCommonConfig = true;
  engine::AnimationCurve animationCurve = engine::AnimationCurve::StraightRamp();
  bool mStarted = false;
  engine::Ref<engine::EventTrigger> eventTrigger;
  engine::Ref<MyButtonConfig> commonConfig;

  // Captures the rest value.
  virtual void DoStart() = 0;
  // The press (true) or release motion; nothing while the component is disabled.
  virtual void OnPress(bool isPressed) = 0;

  // Adds, once, an event trigger to the button's object whose pointer-down and pointer-up entries, in that
  // order, call OnPress and UnPress.
  void InitEventTrigger();
  void OnPress(engine::BaseEventData& eventData);
  void UnPress(engine::BaseEventData& eventData);

 protected:
  void Start() override;
  // The start step, once: the configuration, the targets, DoStart, the event trigger.
  void StartOnce();
  bool Interactable() const { return presentation_detail::ButtonInteractable(monitoringButton); }

  // Runs the tweener of kind T on the target's object from where it is to `goal` over the tool's duration,
  // eased in and out, on scaled time unless told otherwise.
  template <class T>
  void Move(engine::Vector3 goal, float duration, const engine::AnimationCurve& curve, bool useTimeScale) {
    engine::Transform* target = tweenTarget.Get();
    if (target == nullptr) return;
    presentation_detail::BeginEased<T>(*target, duration, goal, curve).ignoreTimeScale = !useTimeScale;
  }
  // After start, with the target still there: the tweener of kind T on it, if any, shows the rest value at
  // once and stops.
  template <class T>
  void Restore(engine::Vector3 rest) {
    engine::Transform* target = tweenTarget.Get();
    if (!mStarted || target == nullptr) return;
    if (T* tweener = target->GetSceneObject().GetComponent<T>()) {
      tweener->SetValue(rest);
      tweener->SetEnabled(false);
    }
  }
};
