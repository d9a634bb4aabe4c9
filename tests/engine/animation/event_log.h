// Test fixtures of the animation pieces: a component that records the animation events it receives.
#pragma once

#include <fmt/format.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/animation/animation_event.h"
#include "engine/component.h"
#include "engine/world.h"

namespace animtest {

// Receives events named "Mark" and records "frame N: <parameter>"; other names are not its own.
class EventLog : public engine::Behaviour, public engine::AnimationEventReceiver {
 public:
  std::vector<std::string> received;
  // Runs after each recorded event, with its parameter.
  std::function<void(const std::string&)> onMark;

  bool ReceiveAnimationEvent(const engine::AnimationEvent& event) override {
    if (event.functionName != "Mark") return false;
    received.push_back(
        fmt::format("frame {}: {}", GetSceneObject().GetWorld().Time().FrameCount(), event.stringParameter));
    if (onMark) onMark(event.stringParameter);
    return true;
  }
};

inline engine::AnimationEvent Mark(float time, std::string parameter) {
  return {"Mark", time, std::move(parameter)};
}

}  // namespace animtest
