/*
 * Copies the target's world position each frame; rotation and scale stay untouched.
 */
#include "presentation/hud_danm_follow.h"

Hud_Danm_Follow::~Hud_Danm_Follow() = default;

void Hud_Danm_Follow::Update() {
  if (engine::Transform* target = Target.Get()) GetTransform().SetPosition(target->Position());
}
