// MyButtonOffset: a button tool that moves the target by an offset while pressed.
#pragma once

#include "engine/math.h"
#include "presentation/my_button_tool_base.h"

class MyButtonOffset : public MyButtonToolBase {
 public:
  ~MyButtonOffset() override;

  engine::Vector3 hover{0, 0, 0};
  engine::Vector3 pressed{0, -5, 0};
  // 0: the offset is there at once.
  float duration = 0;
  bool useTimeScale = true;
  // The rest position, captured at start.
  engine::Vector3 mPos;

  using MyButtonToolBase::OnPress;
  void DoStart() override;
  void OnPress(bool isPressed) override;

 protected:
  // Back at the rest position at once.
  void OnDisable() override;
};
