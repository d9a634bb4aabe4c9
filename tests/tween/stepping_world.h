// Test fixtures of the tween library: a world that steps frames, and a behaviour that runs code in Update.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "engine/world.h"

namespace tweentest {

// Runs its action in every Update, with the frame it runs in.
class UpdateProbe : public engine::Behaviour {
 public:
  explicit UpdateProbe(std::function<void(std::int64_t frame)> action) : action_(std::move(action)) {}

 protected:
  void Update() override { action_(GetSceneObject().GetWorld().Time().FrameCount()); }

 private:
  std::function<void(std::int64_t)> action_;
};

class SteppingWorld : public ::testing::Test {
 protected:
  // Frames of dt seconds until `seconds` have passed; dt is a power of two so that sums are exact.
  void Run(float seconds, float dt = 0.125f) {
    for (float passed = 0; passed < seconds; passed += dt) world.Step(dt);
  }

  engine::World world;
};

}  // namespace tweentest
