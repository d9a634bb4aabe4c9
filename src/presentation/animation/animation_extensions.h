// AnimationExtensions: registering named callbacks of CallFromAnim through an animation component, and
// the state names of a legacy animation.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/animation/animator.h"

// WithCallback sets CallFromAnim's callback of that name ("default" without one) on the component's own
// scene object, replacing an earlier one of the name; without a CallFromAnim there it registers
// nothing. Each returns the component, so that calls chain. A null component is std::invalid_argument.
class AnimationExtensions {
 public:
  static engine::Animation* WithCallback(engine::Animation* anim, const std::string& name,
                                         std::function<void()> callback);
  static engine::Animation* WithCallback(engine::Animation* anim, std::function<void()> callback);
  static engine::Animator* WithCallback(engine::Animator* anim, const std::string& name,
                                        std::function<void()> callback);
  static engine::Animator* WithCallback(engine::Animator* anim, std::function<void()> callback);

  // The names of the animation's states in their order.
  static std::vector<std::string> GetClipNameList(engine::Animation* anim);
};
