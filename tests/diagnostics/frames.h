// Frames of exact binary lengths, so that measurements over them come out exact.
#pragma once

#include "engine/world.h"

namespace diagnostics_test {

constexpr float kTick = 1.0f / 64;

// `frames` frames over exactly `seconds`: all but the last of 1/64 second, the last taking the rest.
inline void StepFrames(engine::World& world, int frames, float seconds) {
  for (int i = 0; i < frames - 1; ++i) world.Step(kTick);
  world.Step(seconds - static_cast<float>(frames - 1) * kTick);
}

}  // namespace diagnostics_test
