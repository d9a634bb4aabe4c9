/*
 * Keeps a world's frame time and guards the settings that shape it. The setters throw before they
 * store anything, so a rejected value leaves the clock as it was. The static Time functions hold
 * no state: each call looks up the current world and passes on to its clock.
 */
#include "engine/time.h"

#include <fmt/format.h>

#include <chrono>
#include <cmath>
#include <stdexcept>

#include "engine/world.h"

namespace engine {

void FrameClock::SetTimeScale(float scale) {
  // NaN compares false with everything, so only the isfinite test stops it. Zero is accepted and
  // makes scaled time stand still.
  if (!std::isfinite(scale) || scale < 0) {
    throw std::invalid_argument(
        fmt::format("FrameClock::SetTimeScale: {} is not a finite, non-negative scale", scale));
  }
  time_scale_ = scale;
}

double FrameClock::RealtimeSinceStartup() const {
  return realtime_source_ ? realtime_source_() : unscaled_time_;
}

std::function<double()> FrameClock::SteadyClockSource() {
  // The start is copied into the returned function, so each source counts from its own zero.
  auto start = std::chrono::steady_clock::now();
  return [start] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(); };
}

void FrameClock::SetFixedDeltaTime(float seconds) {
  if (!std::isfinite(seconds) || seconds <= 0) {
    throw std::invalid_argument(fmt::format(
        "FrameClock::SetFixedDeltaTime: {} is not a positive, finite number of seconds", seconds));
  }
  fixed_delta_time_ = seconds;
}

void FrameClock::SetMaxFixedStepsPerFrame(int steps) {
  if (steps < 1) {
    throw std::invalid_argument(fmt::format("FrameClock::SetMaxFixedStepsPerFrame: {} is below 1", steps));
  }
  max_fixed_steps_ = steps;
}

// The scale is read here, so a change during a frame reaches DeltaTime only with the next Advance.
// At scale 0.5 a frame of 0.02 adds 0.01 to time_ and 0.02 to unscaled_time_.
void FrameClock::Advance(float unscaled_dt) {
  ++frame_count_;
  unscaled_delta_time_ = unscaled_dt;
  delta_time_ = unscaled_dt * time_scale_;
  time_ += delta_time_;
  unscaled_time_ += unscaled_dt;
}

float Time::DeltaTime() {
  return World::Current().Time().DeltaTime();
}
float Time::UnscaledDeltaTime() {
  return World::Current().Time().UnscaledDeltaTime();
}
float Time::TimeScale() {
  return World::Current().Time().TimeScale();
}
void Time::SetTimeScale(float scale) {
  World::Current().Time().SetTimeScale(scale);
}
double Time::CurrentTime() {
  return World::Current().Time().CurrentTime();
}
double Time::UnscaledTime() {
  return World::Current().Time().UnscaledTime();
}
double Time::RealtimeSinceStartup() {
  return World::Current().Time().RealtimeSinceStartup();
}
std::int64_t Time::FrameCount() {
  return World::Current().Time().FrameCount();
}
float Time::FixedDeltaTime() {
  return World::Current().Time().FixedDeltaTime();
}
void Time::SetFixedDeltaTime(float seconds) {
  World::Current().Time().SetFixedDeltaTime(seconds);
}

}  // namespace engine
