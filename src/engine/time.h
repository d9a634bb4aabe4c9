// Frame time of a world, and the static Time facade that reads the current world's.
#pragma once

#include <cstdint>
#include <functional>

namespace engine {

class FrameClock {
 public:
  // This frame's time in scaled seconds; during a fixed step, the fixed step.
  float DeltaTime() const { return in_fixed_step_ ? fixed_delta_time_ : delta_time_; }
  float UnscaledDeltaTime() const { return unscaled_delta_time_; }
  float TimeScale() const { return time_scale_; }
  // Throws std::invalid_argument for a negative or non-finite scale.
  void SetTimeScale(float scale);

  // Scaled and unscaled seconds since the world started, at the start of this frame.
  double CurrentTime() const { return time_; }
  double UnscaledTime() const { return unscaled_time_; }
  // The real-time source when one is set (the runner sets a steady clock); else the unscaled time, which
  // keeps tests deterministic.
  double RealtimeSinceStartup() const;
  void SetRealtimeSource(std::function<double()> source) { realtime_source_ = std::move(source); }
  // Seconds on the steady clock since this call.
  static std::function<double()> SteadyClockSource();

  // 1 during the first frame; 0 before it.
  std::int64_t FrameCount() const { return frame_count_; }

  float FixedDeltaTime() const { return fixed_delta_time_; }
  // Throws std::invalid_argument unless positive and finite.
  void SetFixedDeltaTime(float seconds);
  // A slow frame runs at most this many fixed steps and drops the rest of its backlog.
  int MaxFixedStepsPerFrame() const { return max_fixed_steps_; }
  void SetMaxFixedStepsPerFrame(int steps);
  bool InFixedStep() const { return in_fixed_step_; }

 private:
  friend class World;

  void Advance(float unscaled_dt);

  float delta_time_ = 0;
  float unscaled_delta_time_ = 0;
  float time_scale_ = 1;
  double time_ = 0;
  double unscaled_time_ = 0;
  std::int64_t frame_count_ = 0;
  float fixed_delta_time_ = 0.02f;
  int max_fixed_steps_ = 5;
  double fixed_backlog_ = 0;
  bool in_fixed_step_ = false;
  std::function<double()> realtime_source_;
};

// The current world's clock for host code: engine::Time::DeltaTime(), engine::Time::SetTimeScale(0.5f).
// Throws std::logic_error when the thread has no world.
class Time {
 public:
  static float DeltaTime();
  static float UnscaledDeltaTime();
  static float TimeScale();
  static void SetTimeScale(float scale);
  static double CurrentTime();
  static double UnscaledTime();
  static double RealtimeSinceStartup();
  static std::int64_t FrameCount();
  static float FixedDeltaTime();
  static void SetFixedDeltaTime(float seconds);
};

}  // namespace engine
