// Hud_Danm_Follow: keeps its object on a target's position, every frame.
#pragma once

#include "engine/component.h"
#include "engine/object.h"
#include "engine/transform.h"

class Hud_Danm_Follow : public engine::Behaviour {
 public:
  ~Hud_Danm_Follow() override;

  // None, or gone: the object stays where it is.
  engine::Ref<engine::Transform> Target;

 protected:
  void Update() override;
};
