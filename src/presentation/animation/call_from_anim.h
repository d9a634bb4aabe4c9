// CallFromAnim: named callbacks that events authored in clips call ("InvokeFromAnim" with the name).
#pragma once

#include <functional>
#include <map>
#include <string>

#include "engine/animation/animation_event.h"
#include "engine/component.h"

class CallFromAnim : public engine::Behaviour, public engine::AnimationEventReceiver {
 public:
  // Name (ordinal) to callback; AnimationExtensions.WithCallback fills it.
  std::map<std::string, std::function<void()>> Callbacks;

  // Invokes the callback of that name, when there is one.
  void InvokeFromAnim(const std::string& name);

  bool ReceiveAnimationEvent(const engine::AnimationEvent& event) override;
};
