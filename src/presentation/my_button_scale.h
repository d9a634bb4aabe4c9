// MyButtonScale: a button tool that scales the target while pressed.
#pragma once

#include "engine/math.h"
#include "presentation/my_button_tool_base.h"

class MyButtonScale : public MyButtonToolBase {
 public:
  ~MyButtonScale() override;

  // Multiply the rest scale component by component.
  engine::Vector3 hover{1, 1, 1};
  engine::Vector3 pressed{1.1f, 1.1f, 1.1f};
  float duration = 0;
  bool useTimeScale = true;
  // The rest scale, captured at start.
  engine::Vector3 mScale{1, 1, 1};

  using MyButtonToolBase::OnPress;
  void DoStart() override;
  void OnPress(bool isPressed) override;

 protected:
  // Back at the rest scale at once.
  void OnDisable() override;
};
