// A drawable UI element with a colour: the base of the UI's images and texts.
#pragma once

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

class Graphic : public Behaviour {
 public:
  ~Graphic() override;

  engine::Color GetColor() const { return color_; }
  void SetColor(engine::Color color) { color_ = color; }

  // Whether the event system's raycasts can hit the element (see EventSystem).
  bool IsRaycastTarget() const { return raycast_target_; }
  void SetRaycastTarget(bool target) { raycast_target_ = target; }

 private:
  engine::Color color_ = engine::Color::White();
  bool raycast_target_ = true;
};

}  // namespace engine
