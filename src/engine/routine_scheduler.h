// The world's scheduler of frame routines and tasks: what each waits for, and resuming it when due.
// Internal to the world; host code uses Behaviour::StartRoutine and World::Spawn.
#pragma once

#include <coroutine>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/task.h"

namespace engine {

class Behaviour;
class FrameClock;

namespace detail {

class RoutineState {
 public:
  enum class WakeOn { Frame, ScaledTime, RealTime, Completion };

  RoutineScheduler* scheduler = nullptr;
  RoutineId id = 0;
  Task<void>::Handle root;     // owns every frame of the chain of awaiting tasks
  Behaviour* owner = nullptr;  // cleared when stopped
  bool owned = false;          // started on a behaviour rather than spawned

  // What the innermost suspended task waits for, and that task.
  WakeOn wake = WakeOn::Frame;
  std::coroutine_handle<> resume;
  std::int64_t since_frame = 0;
  double until = 0;
  std::shared_ptr<const CompletionFlag> completion;

  bool running = false;    // inside resume(): its frames must not be destroyed now
  bool cancelled = false;  // stopped while running; destroyed once it suspends
  bool ended = false;      // its frames are destroyed
};

class RoutineScheduler {
 public:
  explicit RoutineScheduler(const FrameClock& clock) : clock_(clock) {}
  ~RoutineScheduler();
  RoutineScheduler(const RoutineScheduler&) = delete;
  RoutineScheduler& operator=(const RoutineScheduler&) = delete;

  // Takes the task over and runs it at once up to its first suspension.
  RoutineId Start(Task<void> task, Behaviour* owner);
  // False when no such routine is alive, or when owner is given and is not its owner.
  bool Stop(RoutineId id, const Behaviour* owner = nullptr);
  void StopOwnedBy(const Behaviour& owner);
  void StopAll();
  // Resumes, once each, the routines whose wait is over; routines started meanwhile wait for the next call.
  void ResumeDue();
  bool HasWaiting() const;
  bool IsAlive(RoutineId id) const;
  // Drops the records of ended routines; only while nothing is being resumed.
  void Compact();

  void Suspend(RoutineState& routine, std::coroutine_handle<> handle, RoutineState::WakeOn wake);
  const FrameClock& Clock() const { return clock_; }

 private:
  bool IsDue(const RoutineState& routine) const;
  void Resume(RoutineState& routine);
  void End(RoutineState& routine);
  RoutineState* FindAlive(RoutineId id) const;

  const FrameClock& clock_;
  std::vector<std::unique_ptr<RoutineState>> routines_;
  RoutineId next_id_ = 1;
};

}  // namespace detail
}  // namespace engine
