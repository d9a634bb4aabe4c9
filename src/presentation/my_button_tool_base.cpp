/*
 * Runs the one-time start of a button tool and routes the button's pointer events to the derived
 * class's OnPress(bool).
 */
#include "presentation/my_button_tool_base.h"

#include "engine/scene_object.h"

MyButtonToolBase::~MyButtonToolBase() = default;

void MyButtonToolBase::Start() {
  StartOnce();
}

void MyButtonToolBase::StartOnce() {
  if (mStarted) return;
  // Set before the steps below, so that a press arriving during them does not start again. Their
  // order matters: the first fills in the targets that DoStart and InitEventTrigger read.
  mStarted = true;
  presentation_detail::StartButtonFeedback(*this, commonConfig, monitoringButton, tweenTarget);
  DoStart();
  InitEventTrigger();
}

void MyButtonToolBase::InitEventTrigger() {
  if (eventTrigger) return;
  engine::Button* button = monitoringButton.Get();
  if (button == nullptr) return;
  engine::EventTrigger& trigger = button->GetSceneObject().AddComponent<engine::EventTrigger>();
  // The trigger sits on the button's object and may outlive this tool, so the callbacks hold a Ref
  // and do nothing once it is empty.
  engine::Ref<MyButtonToolBase> self(this);
  trigger.triggers.push_back({engine::EventTriggerType::PointerDown, [self](engine::BaseEventData& data) {
                                if (MyButtonToolBase* tool = self.Get()) tool->OnPress(data);
                              }});
  trigger.triggers.push_back({engine::EventTriggerType::PointerUp, [self](engine::BaseEventData& data) {
                                if (MyButtonToolBase* tool = self.Get()) tool->UnPress(data);
                              }});
  eventTrigger = &trigger;
}

void MyButtonToolBase::OnPress(engine::BaseEventData& /*eventData*/) {
  OnPress(true);
}

void MyButtonToolBase::UnPress(engine::BaseEventData& /*eventData*/) {
  OnPress(false);
}
