// What MyButtonTween and the one-effect button tools share: the start step that finds their button and
// target, the rule for where a press or a release takes the target, and the eased motion there.
#pragma once

#include "engine/animation_curve.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/transform.h"
#include "engine/ui/button.h"
#include "presentation/my_button_config.h"
#include "tween/property_tweener.h"

namespace presentation_detail {

// The common configuration; and, where the editor left them empty, the button on `self`'s object and that
// button's transform as the target.
inline void StartButtonFeedback(engine::Component& self, engine::Ref<MyButtonConfig>& commonConfig,
                                engine::Ref<engine::Button>& monitoringButton,
                                engine::Ref<engine::Transform>& tweenTarget) {
  commonConfig = MyButtonConfig::LoadCommon();
  if (!monitoringButton) monitoringButton = self.GetComponent<engine::Button>();
  if (!tweenTarget && monitoringButton) tweenTarget = &monitoringButton->GetTransform();
}

// True without a button to ask.
inline bool ButtonInteractable(const engine::Ref<engine::Button>& monitoringButton) {
  const engine::Button* button = monitoringButton.Get();
  return button == nullptr || button->IsInteractable();
}

// A press takes the target to the rest value combined with `pressed`, a release to the rest value combined
// with `hover`, or to the rest value exactly when the button is not interactable.
template <class Combine>
engine::Vector3 PressGoal(bool isPressed, bool interactable, engine::Vector3 rest, engine::Vector3 hover,
                          engine::Vector3 pressed, Combine combine) {
  if (isPressed) return combine(rest, pressed);
  return interactable ? combine(rest, hover) : rest;
}

// The tweener of kind T on the target's object, from where it is to `goal`, eased in and out.
template <class T>
T& BeginEased(engine::Transform& target, float duration, engine::Vector3 goal,
              const engine::AnimationCurve& curve) {
  T& tweener = T::Begin(target.GetSceneObject(), duration, goal, &curve);
  tweener.method = tween::PropertyTweener::Method::EaseInOut;
  return tweener;
}

}  // namespace presentation_detail
