#include "tween/tween_manager.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "engine/uncaught_error.h"

namespace tween::detail {

namespace {

// Passes that are counted in an int; a tween that loops for ever that often just stays on its last.
constexpr double kMaxPass = 1e9;

// Where Render shows a tween's start, also for one without duration.
constexpr double kStart = -1;

// How many tweens ahead Step asks for a tween's memory.
constexpr std::size_t kPrefetchAhead = 8;

}  // namespace

float CheckedSeconds(float seconds, const char* operation, const char* what) {
  if (!std::isfinite(seconds)) {
    throw std::invalid_argument(
        fmt::format("{}: {} {} is not a finite number of seconds", operation, what, seconds));
  }
  return std::max(seconds, 0.0f);
}

Manager::Manager(engine::World& world) : WorldService(world) {
  AddFrameHook(engine::FramePhase::AfterUpdate, [this] { Step(); });
  AddPendingWorkProbe([this] { return HasPendingWork(); });
}

void Core::Revive(bool sequence, std::int64_t frame) {
  elapsed = 0;
  createdFrame = frame;
  duration = 0;
  delay = 0;
  loops = 1;
  loopType = LoopType::Restart;
  gate = Gate{};
  gate.state = State::Live;
  UseEase(sequence ? Ease::Linear : kDefaultEase, kDefaultOvershoot);
  isSequence = sequence;
  ignoreTimeScale = false;
  hasOnUpdate = false;
  completing = false;
  updateDepth = 0;
  completeDepth = 0;
  targetId = 0;
  joinAt = 0;
  lastTime = 0;
  lastPass = -1;
}

void Core::Clear() {
  DropValue();
  curve.reset();
  gate.hasCurve = false;
  onUpdate = nullptr;
  onComplete = nullptr;
  nextOnUpdate.reset();
  nextOnComplete.reset();
  children.clear();
  target = nullptr;
}

Core& Manager::Create(bool isSequence) {
  Core* core;
  if (!free_.empty()) {
    core = &Slot(free_.back());
    free_.pop_back();
  } else {
    if (slotCount_ % kChunk == 0) chunks_.push_back(std::make_unique<Core[]>(kChunk));
    core = &Slot(slotCount_);
    core->index = slotCount_++;
  }
  core->Revive(isSequence, GetWorld().Time().FrameCount());
  roots_.push_back(core);
  return *core;
}

Tweener Manager::TweenerHandleOf(const Core& core) {
  return Tweener(weak_from_this(), core.index, core.generation);
}

Sequence Manager::SequenceHandleOf(const Core& core) {
  return Sequence(weak_from_this(), core.index, core.generation);
}

Core* Manager::Resolve(std::uint32_t index, std::uint32_t generation) {
  if (index >= slotCount_) return nullptr;
  Core& core = Slot(index);
  return core.generation == generation && core.gate.state == State::Live ? &core : nullptr;
}

void Manager::Step() {
  const engine::FrameClock& clock = GetWorld().Time();
  const std::int64_t frame = clock.FrameCount();
  // Indexed by ignoreTimeScale.
  const double dt[2] = {clock.DeltaTime(), clock.UnscaledDeltaTime()};
  stepping_ = true;
  // Tweens made meanwhile are appended and wait for the next frame anyway.
  const std::size_t count = roots_.size();
  std::size_t i = 0;
  // The handler sits outside the loop, which then keeps what it needs in registers.
  while (i < count) {
    try {
      for (; i < count; ++i) {
        // A tween's two lines come from memory while the ones before it are stepped.
        if (i + kPrefetchAhead < count) {
          const char* ahead = reinterpret_cast<const char*>(roots_[i + kPrefetchAhead]);
          __builtin_prefetch(ahead);
          __builtin_prefetch(ahead + 64);
        }
        StepTween(*roots_[i], dt, frame);
      }
    } catch (...) {
      // Told to the uncaught-error listeners too: a script host ends a script whose callback failed.
      engine::ReportUncaughtError("[tween] a callback of a tween (the tween is killed)",
                                  std::current_exception());
      MarkDead(*roots_[i]);
      ++i;
    }
  }
  stepping_ = false;
  Recycle();
}

inline void Manager::StepTween(Core& core, const double dt[2], std::int64_t frame) {
  // Most tweens are floats that only move on: one comparison tells them.
  const std::uint64_t gate = core.gate.Bits();
  const bool plain = gate == kPlainGate || (gate == kPlainTargetedGate && core.target);
  if (!plain) {
    if (core.gate.state != State::Live || core.gate.nested || core.gate.paused) return;
    if (core.gate.fresh) {
      if (core.createdFrame == frame) return;
      core.gate.fresh = false;
    }
    if (core.gate.hasTarget && !core.target) {
      MarkDead(core);
      return;
    }
  }
  core.elapsed += dt[core.ignoreTimeScale];
  const double local = core.elapsed - core.delay;
  // Started, so past its delay.
  if (plain && local < core.duration) {
    const float progress = static_cast<float>(local * core.inverseDuration);
    static_cast<FloatValue*>(core.value)->ApplyBeforeEnd(core.easeFunction(progress, core.overshoot));
    if (core.hasOnUpdate && core.gate.state == State::Live) CallOnUpdate(core);
    return;
  }
  if (core.gate.started && !core.isSequence && local >= 0 && local < core.duration) {
    RenderValue(core, static_cast<float>(local * core.inverseDuration), 0);
    return;
  }
  if (Advance(core, core.elapsed) && core.gate.state == State::Live) Finish(core);
}

bool Manager::Advance(Core& core, double time) {
  if (time < core.delay) return false;
  if (!core.gate.started) Startup(core);
  const double t = time - core.delay;
  const double duration = core.duration;
  if (!(duration > 0)) {
    Render(core, core.loops > 0 ? core.loops - 1 : 0, 0);
    return true;
  }
  if (t < duration) {
    Render(core, 0, t);
    return false;
  }
  const double passes = std::min(std::floor(t / duration), kMaxPass);
  if (core.loops >= 0 && passes >= core.loops) {
    Render(core, core.loops - 1, duration);
    return true;
  }
  Render(core, static_cast<int>(passes), t - passes * duration);
  return false;
}

void Manager::Render(Core& core, int pass, double local) {
  const double duration = core.duration;
  if (core.loopType == LoopType::Yoyo && (pass & 1) != 0) local = duration - local;
  const double progress =
      duration > 0 ? std::clamp(local * core.inverseDuration, 0.0, 1.0) : (local < 0 ? 0.0 : 1.0);
  if (!core.isSequence) {
    RenderValue(core, static_cast<float>(progress), core.loopType == LoopType::Incremental ? pass : 0);
    return;
  }
  // Seconds on the sequence's own timeline; a linear one uses them as they are, so that entries are
  // reached on exactly the frame their time comes.
  double time = local;
  if (core.curve) {
    time = core.curve->Evaluate(static_cast<float>(progress)) * duration;
  } else if (core.ease != Ease::Linear) {
    time = core.easeFunction(static_cast<float>(progress), core.overshoot) * duration;
  }
  RenderSequence(core, time, pass);
  if (core.hasOnUpdate && core.gate.state == State::Live) CallOnUpdate(core);
}

inline void Manager::RenderValue(Core& core, float progress, int passes) {
  if (core.value) {
    const float eased =
        core.curve ? core.curve->Evaluate(progress) : core.easeFunction(progress, core.overshoot);
    if (core.gate.floatValue) {
      static_cast<FloatValue*>(core.value)->Apply(eased, passes);
    } else {
      core.value->Apply(eased, passes);
    }
  }
  if (core.hasOnUpdate && core.gate.state == State::Live) CallOnUpdate(core);
}

// A new pass first finishes the one before in its own direction; a restarting pass then rewinds.
void Manager::RenderSequence(Core& sequence, double time, int pass) {
  if (pass != sequence.lastPass) {
    if (sequence.lastPass >= 0) {
      const bool wasBackward = sequence.loopType == LoopType::Yoyo && (sequence.lastPass & 1) != 0;
      RunSequence(sequence, wasBackward ? 0 : sequence.duration);
      if (sequence.gate.state != State::Live) return;
      if (sequence.loopType != LoopType::Yoyo) RewindSequence(sequence);
    }
    sequence.lastPass = pass;
  }
  RunSequence(sequence, time);
}

// Moves the entries to the sequence's time. Forward, callbacks run once each as they are reached and
// tweens complete as they are passed; backward, they are re-armed and tweens are moved back.
void Manager::RunSequence(Core& sequence, double time) {
  const double from = sequence.lastTime;
  sequence.lastTime = time;
  auto& children = sequence.children;
  if (time >= from) {
    // The sequence's length is summed in single precision and may round below the last child's end:
    // at the sequence's end every child is at its own end.
    const bool atEnd = time >= static_cast<double>(sequence.duration);
    for (std::size_t i = 0; i < children.size() && sequence.gate.state == State::Live; ++i) {
      Child& child = children[i];
      if (child.done || (time < child.at && !atEnd)) continue;
      if (!child.tween) {
        child.done = true;
        if (child.callback) child.callback();
        continue;
      }
      Core& tween = *child.tween;
      if (tween.gate.hasTarget && !tween.target) continue;
      if (Advance(tween, atEnd ? child.span : std::min(time - child.at, child.span)) &&
          sequence.gate.state == State::Live && !child.done) {
        child.done = true;
        CallOnComplete(tween);
      }
    }
    return;
  }
  for (std::size_t i = children.size(); i-- > 0 && sequence.gate.state == State::Live;) {
    Child& child = children[i];
    if (!child.tween) {
      if (time < child.at) child.done = false;
      continue;
    }
    Core& tween = *child.tween;
    if (!tween.gate.started || time >= child.at + child.span) continue;
    if (tween.gate.hasTarget && !tween.target) continue;
    child.done = false;
    const double local = time - child.at;
    if (local <= tween.delay) {
      Render(tween, 0, kStart);
    } else {
      Advance(tween, local);
    }
  }
}

void Manager::RewindSequence(Core& sequence) {
  auto& children = sequence.children;
  for (std::size_t i = children.size(); i-- > 0 && sequence.gate.state == State::Live;) {
    Child& child = children[i];
    child.done = false;
    if (child.tween && child.tween->gate.started && !(child.tween->gate.hasTarget && !child.tween->target)) {
      Render(*child.tween, 0, kStart);
    }
  }
  sequence.lastTime = 0;
}

void Manager::Startup(Core& core) {
  core.gate.started = true;
  // Fixed from now on: a sequence takes no more entries once it has started.
  core.inverseDuration = core.duration > 0 ? 1.0 / core.duration : 0.0;
  if (core.value) core.value->Startup();
}

// A callback that replaces itself must not be destroyed while it runs: the new one takes over after.
void Manager::CallOnUpdate(Core& core) {
  struct Depth {
    Core& core;
    ~Depth() {
      if (--core.updateDepth > 0 || !core.nextOnUpdate) return;
      core.onUpdate = std::move(*core.nextOnUpdate);
      core.nextOnUpdate.reset();
      core.hasOnUpdate = static_cast<bool>(core.onUpdate);
    }
  } depth{core};
  ++core.updateDepth;
  core.onUpdate();
}

void Manager::CallOnComplete(Core& core) {
  if (!core.onComplete) return;
  struct Depth {
    Core& core;
    ~Depth() {
      if (--core.completeDepth > 0 || !core.nextOnComplete) return;
      core.onComplete = std::move(*core.nextOnComplete);
      core.nextOnComplete.reset();
    }
  } depth{core};
  ++core.completeDepth;
  core.onComplete();
}

void Manager::Finish(Core& core) {
  core.completing = true;
  DiesAfterwards dies{*this, core};
  CallOnComplete(core);
}

void Manager::Kill(Core& core, bool complete) {
  if (core.gate.state != State::Live || core.gate.nested) return;
  if (!complete) {
    MarkDead(core);
    return;
  }
  if (core.completing) return;
  core.completing = true;
  DiesAfterwards dies{*this, core};
  if (!core.gate.started) Startup(core);
  Render(core, core.loops > 0 ? core.loops - 1 : 0, core.duration);
  if (core.gate.state == State::Live) CallOnComplete(core);
}

int Manager::KillTarget(std::uint64_t targetId, bool complete) {
  int killed = 0;
  const std::size_t count = roots_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Core* core = roots_[i];
    if (core->gate.state != State::Live || core->gate.nested || !core->gate.hasTarget ||
        core->targetId != targetId)
      continue;
    Kill(*core, complete);
    ++killed;
  }
  return killed;
}

int Manager::KillAll(bool complete) {
  int killed = 0;
  const std::size_t count = roots_.size();
  for (std::size_t i = 0; i < count; ++i) {
    Core* core = roots_[i];
    if (core->gate.state != State::Live || core->gate.nested) continue;
    Kill(*core, complete);
    ++killed;
  }
  return killed;
}

int Manager::ActiveCount() const {
  return static_cast<int>(std::count_if(roots_.begin(), roots_.end(), [](const Core* core) {
    return core->gate.state == State::Live && !core->gate.nested;
  }));
}

bool Manager::HasPendingWork() const {
  return std::any_of(roots_.begin(), roots_.end(), [](const Core* core) {
    return core->gate.state == State::Live && !core->gate.nested && !core->gate.paused && core->loops >= 0;
  });
}

void Manager::MarkDead(Core& core) {
  if (core.gate.state != State::Live) return;
  core.gate.state = State::Dead;
  ++core.generation;
  compact_ = true;
  dead_.push_back(&core);
  for (Child& child : core.children) {
    if (child.tween) MarkDead(*child.tween);
  }
}

// Dead records keep their callbacks until now, so that a tween killed from inside its own callback is
// never destroyed while that callback runs.
void Manager::Recycle() {
  if (!compact_) return;
  compact_ = false;
  std::erase_if(roots_,
                [](const Core* core) { return core->gate.state != State::Live || core->gate.nested; });
  // Dropping a callback may run destructors that kill more tweens.
  while (!dead_.empty()) {
    recycling_.swap(dead_);
    std::erase_if(roots_, [](const Core* core) { return core->gate.state != State::Live; });
    for (Core* core : recycling_) {
      core->Clear();
      core->gate.state = State::Free;
      free_.push_back(core->index);
    }
    recycling_.clear();
  }
}

}  // namespace tween::detail
