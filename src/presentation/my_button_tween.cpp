/*
 * Answers pointer events with an offset tween, a scale tween and a click sound. Events pass
 * through OnPress, which makes sure the start step has run, computes goals from the rest pose and
 * starts the tweeners. The sound depends on clickSoundTiming alone, not on whether a motion
 * started.
 */
#include "presentation/my_button_tween.h"

#include <functional>

#include "luahost/ilua_audio_manager.h"
#include "presentation/button_feedback.h"

MyButtonTween::~MyButtonTween() = default;

void MyButtonTween::Start() {
  StartOnce();
}

void MyButtonTween::StartOnce() {
  if (mStarted) return;
  mStarted = true;
  presentation_detail::StartButtonFeedback(*this, commonConfig, monitoringButton, tweenTarget);
  if (engine::Transform* target = tweenTarget.Get()) {
    mPos = target->LocalPosition();
    mScale = target->LocalScale();
  }
  const MyButtonConfig* config = commonConfig.Get();
  if (useCommonConfig && config != nullptr) {
    // Copied once, in the member order of Config: hover, pressed, duration, curve. Later changes
    // to the common configuration do not reach this button.
    offsetConfig = {config->offsetHover, config->offsetPressed, config->offsetDuration,
                    config->offsetAnimationCurve};
    scaleConfig = {config->scaleHover, config->scalePressed, config->scaleDuration,
                   config->scaleAnimationCurve};
  }
}

void MyButtonTween::OnPointerDown(engine::PointerEventData& /*eventData*/) {
  // Only the first press reads the position again. On later ones the target may still be in
  // motion, and its passing position would become the rest position.
  if (!isPressed) {
    isPressed = true;
    // A layout that moved the button after start is honoured once.
    if (engine::Transform* target = tweenTarget.Get()) mPos = target->LocalPosition();
  }
  OnPress(true);
  if (clickSoundTiming == ClickSoundTiming::Press) PlayClickSound();
}

void MyButtonTween::OnPointerUp(engine::PointerEventData& /*eventData*/) {
  OnPress(false);
  if (clickSoundTiming == ClickSoundTiming::UnPress) PlayClickSound();
}

void MyButtonTween::OnPointerClick(engine::PointerEventData& /*eventData*/) {
  if (clickSoundTiming == ClickSoundTiming::Click) PlayClickSound();
}

void MyButtonTween::OnPress(bool isPress) {
  if (!Enabled()) return;
  StartOnce();
  engine::Transform* target = tweenTarget.Get();
  if (target == nullptr) return;
  using presentation_detail::BeginEased;
  using presentation_detail::PressGoal;
  const bool interactable = presentation_detail::ButtonInteractable(monitoringButton);
  if (openTweenOffset) {
    // Goals start from the rest pose, so quick presses do not add up: rest y 100 with pressed y -5
    // gives 95 every time.
    const engine::Vector3 goal =
        PressGoal(isPress, interactable, mPos, offsetConfig.hover, offsetConfig.pressed, std::plus<>());
    _tweenPosition = &BeginEased<tween::PositionTweener>(*target, offsetConfig.duration, goal,
                                                         offsetConfig.animationCurve);
  }
  if (openTweenScale) {
    const engine::Vector3 goal = PressGoal(isPress, interactable, mScale, scaleConfig.hover,
                                           scaleConfig.pressed, &engine::Vector3::Scale);
    _tweenScale =
        &BeginEased<tween::ScaleTweener>(*target, scaleConfig.duration, goal, scaleConfig.animationCurve);
  }
}

void MyButtonTween::ResetAndPress() {
  if (!Enabled()) return;
  StartOnce();
  // The snap comes before OnPress because the tweens start from the target's current pose. Only
  // the motions switched on are reset.
  if (engine::Transform* target = tweenTarget.Get()) {
    if (openTweenOffset) target->SetLocalPosition(mPos);
    if (openTweenScale) target->SetLocalScale(mScale);
  }
  OnPress(true);
}

void MyButtonTween::PlayClickSound() {
  // A copy: the sound may end the Lua side, which empties the slot.
  if (std::shared_ptr<ILuaAudioManager> audio = ILuaAudioManager::Instance) {
    audio->PlaySound(clickSoundConfig.AudioName, clickSoundConfig.VolumeScale, 0);
  }
}
