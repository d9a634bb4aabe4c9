/*
 * Runs coroutines that wait across frames. Start takes over a task's root frame and runs it to its
 * first suspension; there a SuspendFor function records in the RoutineState which handle to resume
 * and what wakes it, and ResumeDue later resumes the ones that are due. Stopped or finished
 * routines are only marked, so pointers and indexes into routines_ hold while coroutine code calls
 * back in, until Compact erases them.
 */
#include "engine/routine_scheduler.h"

#include <fmt/format.h>

#include <stdexcept>
#include <string>
#include <utility>

#include "engine/uncaught_error.h"
#include "engine/world.h"

namespace engine::detail {

namespace {

// Frame times arrive as floats and add up in doubles; a wait must not miss its frame by a rounding error.
constexpr double kTimeTolerance = 1e-6;

RoutineState& Require(RoutineState* routine) {
  if (!routine) throw std::logic_error("engine::Task: awaited outside a routine or task");
  return *routine;
}

}  // namespace

void SuspendForFrame(RoutineState* routine, std::coroutine_handle<> handle) {
  RoutineState& r = Require(routine);
  r.scheduler->Suspend(r, handle, RoutineState::WakeOn::Frame);
}

void SuspendForSeconds(RoutineState* routine, std::coroutine_handle<> handle, double seconds, bool realtime) {
  RoutineState& r = Require(routine);
  if (!(seconds > 0)) seconds = 0;  // negative and NaN waits end on the next frame
  const FrameClock& clock = r.scheduler->Clock();
  // An absolute time on the chosen clock: 0.5 seconds asked for at 10.0 gives 10.5. IsDue must
  // compare it with that same clock, hence the two WakeOn kinds.
  r.until = (realtime ? clock.RealtimeSinceStartup() : clock.CurrentTime()) + seconds;
  r.scheduler->Suspend(r, handle,
                       realtime ? RoutineState::WakeOn::RealTime : RoutineState::WakeOn::ScaledTime);
}

void SuspendForCompletion(RoutineState* routine, std::coroutine_handle<> handle,
                          std::shared_ptr<const CompletionFlag> completion) {
  RoutineState& r = Require(routine);
  r.completion = std::move(completion);
  r.scheduler->Suspend(r, handle, RoutineState::WakeOn::Completion);
}

// Gives 0 when no world is current.
std::int64_t CurrentFrame() {
  World* world = World::CurrentOrNull();
  return world ? world->Time().FrameCount() : 0;
}

RoutineScheduler::~RoutineScheduler() {
  StopAll();
}

RoutineId RoutineScheduler::Start(Task<void> task, Behaviour* owner) {
  if (!task.Valid())
    throw std::invalid_argument("StartRoutine: the task is empty (moved from or already awaited)");
  auto state = std::make_unique<RoutineState>();
  RoutineState& routine = *state;
  routine.scheduler = this;
  routine.id = next_id_++;
  routine.root = task.Release();
  routine.root.promise().routine = &routine;
  routine.resume = routine.root;
  routine.owner = owner;
  routine.owned = owner != nullptr;
  if (owner) ++owner->routine_count_;
  // Listed before its first run, so that the routine can already be found, and stopped, by id from
  // inside that run. The state is held by pointer, so its address in the promise survives growth
  // of the vector.
  routines_.push_back(std::move(state));
  Resume(routine);
  return routine.id;
}

// A null owner matches any routine. False means the id is unknown, ended, already cancelled or
// another owner's.
bool RoutineScheduler::Stop(RoutineId id, const Behaviour* owner) {
  RoutineState* routine = FindAlive(id);
  if (!routine || (owner && routine->owner != owner)) return false;
  if (routine->running) {
    // Its frames are on the stack: let it run to its next suspension, then destroy it.
    routine->cancelled = true;
    // The owner is let go of at once, so the rest of the run no longer counts towards it or
    // reaches it through the routine.
    if (routine->owner) --std::exchange(routine->owner, nullptr)->routine_count_;
  } else {
    End(*routine);
  }
  return true;
}

void RoutineScheduler::StopOwnedBy(const Behaviour& owner) {
  // By index: destroying a frame may start routines.
  for (std::size_t i = 0; i < routines_.size() && owner.routine_count_ > 0; ++i) {
    RoutineState& routine = *routines_[i];
    if (!routine.ended && !routine.cancelled && routine.owner == &owner) Stop(routine.id);
  }
}

void RoutineScheduler::StopAll() {
  // The size is read again on each turn, so routines started by a frame's destructor are stopped
  // too.
  for (std::size_t i = 0; i < routines_.size(); ++i) {
    RoutineState& routine = *routines_[i];
    if (!routine.ended && !routine.cancelled) Stop(routine.id);
  }
}

void RoutineScheduler::ResumeDue() {
  // Routines started during this pass are not in the snapshot, and growth of routines_ cannot
  // disturb the loop.
  std::vector<RoutineState*> snapshot;
  snapshot.reserve(routines_.size());
  for (const auto& routine : routines_) {
    if (!routine->ended && !routine->cancelled) snapshot.push_back(routine.get());
  }
  for (RoutineState* routine : snapshot) {
    // Checked again because a routine resumed earlier in this pass may have stopped this one.
    if (routine->ended || routine->cancelled || routine->running) continue;
    // A behaviour being destroyed gets no more frames; its routines end with it.
    if (routine->owner && routine->owner->IsDestroying()) continue;
    if (IsDue(*routine)) Resume(*routine);
  }
}

bool RoutineScheduler::HasWaiting() const {
  for (const auto& routine : routines_) {
    if (!routine->ended && !routine->cancelled) return true;
  }
  return false;
}

bool RoutineScheduler::IsAlive(RoutineId id) const {
  return FindAlive(id) != nullptr;
}

// Frees the states, so it must not run during ResumeDue, whose snapshot holds plain pointers to
// them.
void RoutineScheduler::Compact() {
  std::erase_if(routines_, [](const auto& routine) { return routine->ended; });
}

void RoutineScheduler::Suspend(RoutineState& routine, std::coroutine_handle<> handle,
                               RoutineState::WakeOn wake) {
  routine.wake = wake;
  routine.resume = handle;
  // Timed waits need a later frame than this one, so even a wait of 0 seconds skips the current
  // frame.
  routine.since_frame = clock_.FrameCount();
}

bool RoutineScheduler::IsDue(const RoutineState& routine) const {
  std::int64_t frame = clock_.FrameCount();
  switch (routine.wake) {
    case RoutineState::WakeOn::Frame:
      return frame > routine.since_frame;
    case RoutineState::WakeOn::ScaledTime:
      // With until at 10.5, a clock at 10.4999995 is already due.
      return frame > routine.since_frame && clock_.CurrentTime() + kTimeTolerance >= routine.until;
    case RoutineState::WakeOn::RealTime:
      return frame > routine.since_frame && clock_.RealtimeSinceStartup() + kTimeTolerance >= routine.until;
    case RoutineState::WakeOn::Completion:
      // A flag done in frame 7 wakes its waiter from frame 8 on.
      return routine.completion->done && frame > routine.completion->frame;
  }
  return false;
}

void RoutineScheduler::Resume(RoutineState& routine) {
  // Both wait fields are emptied before the coroutine runs, because its next suspension fills them
  // again.
  std::coroutine_handle<> handle = std::exchange(routine.resume, {});
  routine.completion.reset();
  routine.running = true;
  handle.resume();
  routine.running = false;
  if (routine.root.done()) {
    if (std::exception_ptr error = routine.root.promise().error) {
      // An owned routine without an owner here was stopped during this run, so no name is left to
      // report.
      std::string who = routine.owner ? fmt::format("routine of '{}'", routine.owner->GetSceneObject().Name())
                        : routine.owned ? std::string("routine")
                                        : std::string("task");
      ReportUncaughtError("[engine] " + who, error);
    }
    End(routine);
  } else if (routine.cancelled) {
    End(routine);
  }
}

void RoutineScheduler::End(RoutineState& routine) {
  if (routine.ended) return;
  // Set before anything is destroyed, so a nested End or Stop from a destructor finds nothing to
  // do.
  routine.ended = true;
  if (routine.owner) --std::exchange(routine.owner, nullptr)->routine_count_;
  routine.resume = {};
  routine.completion.reset();
  // Last: the frames' destructors may call back into the scheduler.
  if (auto root = std::exchange(routine.root, {})) root.destroy();
}

RoutineState* RoutineScheduler::FindAlive(RoutineId id) const {
  for (const auto& routine : routines_) {
    if (routine->id == id) return routine->ended || routine->cancelled ? nullptr : routine.get();
  }
  return nullptr;
}

}  // namespace engine::detail
