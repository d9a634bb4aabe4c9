// MagicRig: plays one named skeletal animation from its start whenever its object is shown.
#pragma once

#include <string>

#include "engine/animation/skeletal_animation.h"
#include "engine/component.h"
#include "engine/object.h"

class MagicRig : public engine::Behaviour {
 public:
  // The scene skeletal animation of the own scene object, taken at creation.
  engine::Ref<engine::SceneSkeletalAnimation> skeletonAnimation;
  std::string animationName = "dizziness";
  bool loop = false;
  // Whether the object was active in the hierarchy when last looked at.
  bool isVisible = true;

  ~MagicRig() override;

  // Sets animationName on track 0, when there is a skeletal animation with a state and a name.
  void PlayAnimationFromStart();

 protected:
  void Awake() override;
  void OnEnable() override;
  void Update() override;
};
