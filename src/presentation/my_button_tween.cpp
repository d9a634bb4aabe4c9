#include "presentation/my_button_tween.h"

#include "luahost/ilua_audio_manager.h"

MyButtonTween::~MyButtonTween() = default;

void MyButtonTween::Start() {
  StartOnce();
}

void MyButtonTween::StartOnce() {
  if (mStarted) return;
  mStarted = true;
  commonConfig = MyButtonConfig::LoadCommon();
  if (!monitoringButton) monitoringButton = GetComponent<engine::Button>();
  if (!tweenTarget && monitoringButton) tweenTarget = &monitoringButton->GetTransform();
  if (engine::Transform* target = tweenTarget.Get()) {
    mPos = target->LocalPosition();
    mScale = target->LocalScale();
  }
  const MyButtonConfig* config = commonConfig.Get();
  if (useCommonConfig && config != nullptr) {
    offsetConfig = {config->offsetHover, config->offsetPressed, config->offsetDuration,
                    config->offsetAnimationCurve};
    scaleConfig = {config->scaleHover, config->scalePressed, config->scaleDuration,
                   config->scaleAnimationCurve};
  }
}

void MyButtonTween::OnPointerDown(engine::PointerEventData& /*eventData*/) {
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
  const engine::Button* button = monitoringButton.Get();
  const bool interactable = button == nullptr || button->IsInteractable();
  engine::SceneObject& moved = target->GetSceneObject();
  if (openTweenOffset) {
    const engine::Vector3 goal =
        isPress ? mPos + offsetConfig.pressed : (interactable ? mPos + offsetConfig.hover : mPos);
    tween::PositionTweener& tweener =
        tween::PositionTweener::Begin(moved, offsetConfig.duration, goal, &offsetConfig.animationCurve);
    tweener.method = tween::PropertyTweener::Method::EaseInOut;
    _tweenPosition = &tweener;
  }
  if (openTweenScale) {
    const engine::Vector3 goal =
        isPress ? engine::Vector3::Scale(mScale, scaleConfig.pressed)
                : (interactable ? engine::Vector3::Scale(mScale, scaleConfig.hover) : mScale);
    tween::ScaleTweener& tweener =
        tween::ScaleTweener::Begin(moved, scaleConfig.duration, goal, &scaleConfig.animationCurve);
    tweener.method = tween::PropertyTweener::Method::EaseInOut;
    _tweenScale = &tweener;
  }
}

void MyButtonTween::ResetAndPress() {
  if (!Enabled()) return;
  StartOnce();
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
