// MyButtonTweenLuaBridge: what the Lua side may provide to build on a button's feedback component.
#pragma once

#include <memory>

#include "engine/scene_object.h"

class MyButtonTween;

// The Lua side may fill the slot with a table implementing Create; no host code calls it.
class MyButtonTweenLuaBridge {
 public:
  virtual ~MyButtonTweenLuaBridge() = default;

  virtual void Create(engine::SceneObject& go, MyButtonTween& target) = 0;

  static inline std::shared_ptr<MyButtonTweenLuaBridge> Instance;
};
