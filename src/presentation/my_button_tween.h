// MyButtonTween: a button's press feedback in one component: it moves down and grows while pressed, and
// plays its click sound at the chosen moment.
#pragma once

#include <string>

#include "engine/animation_curve.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/event_data.h"
#include "engine/ui/event_handlers.h"
#include "presentation/my_button_config.h"
#include "tween/position_tweener.h"
#include "tween/scale_tweener.h"

class MyButtonTween : public engine::Behaviour,
                      public engine::IPointerDownHandler,
                      public engine::IPointerUpHandler,
                      public engine::IPointerClickHandler {
 public:
  // One motion: what is added to the rest position (or multiplies the rest scale) when released and when
  // pressed, over how long, eased how.
  struct Config {
    engine::Vector3 hover{0, 0, 0};
    engine::Vector3 pressed{0, 0, 0};
    float duration = 0;
    engine::AnimationCurve animationCurve = engine::AnimationCurve::StraightRamp();
  };

  enum class ClickSoundTiming : int { None = 0, Press = 1, UnPress = 2, Click = 3 };

  struct ClickSoundConfig {
    std::string AudioName = "ui_click_normal";
    float VolumeScale = 1.0f;
  };

  ~MyButtonTween() override;

  // Taken at start when empty: the button on this object, and its transform.
  engine::Ref<engine::Button> monitoringButton;
  engine::Ref<engine::Transform> tweenTarget;
  // With the common configuration its motions replace offsetConfig and scaleConfig at start.
  bool useCommonConfig = true;
  bool openTweenOffset = true;
  bool openTweenScale = true;
  Config offsetConfig;
  Config scaleConfig;
  ClickSoundTiming clickSoundTiming = ClickSoundTiming::Press;
  ClickSoundConfig clickSoundConfig;
  bool mStarted = false;
  engine::Ref<MyButtonConfig> commonConfig;
  // From the first pointer-down on, for good.
  bool isPressed = false;
  // The rest pose.
  engine::Vector3 mPos;
  engine::Vector3 mScale{1, 1, 1};
  engine::Ref<tween::PositionTweener> _tweenPosition;
  engine::Ref<tween::ScaleTweener> _tweenScale;

  void OnPointerDown(engine::PointerEventData& eventData) override;
  void OnPointerUp(engine::PointerEventData& eventData) override;
  void OnPointerClick(engine::PointerEventData& eventData) override;

  // The press (true) or release motion; nothing while the component is disabled. On release a button that
  // is not interactable goes back to its rest pose exactly.
  void OnPress(bool isPress);
  // Snaps to the rest pose, then runs the press motion, without a sound.
  void ResetAndPress();
  // Through the Lua audio service; nothing before the Lua side provides one.
  void PlayClickSound();

 protected:
  void Start() override;

 private:
  // The start step, once: the configuration, the targets, the rest pose, the common motions.
  void StartOnce();
};
