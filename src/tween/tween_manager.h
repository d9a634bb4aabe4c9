// Inside the tween library: the pooled tween records and the per-world manager that steps them. Not for
// use outside src/tween.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/animation_curve.h"
#include "engine/object.h"
#include "engine/world.h"
#include "engine/world_service.h"
#include "tween/ease.h"
#include "tween/tween.h"

namespace tween::detail {

// The value a tween moves: read from its getter at the start, written through its setter at each step.
class ValueBase {
 public:
  virtual ~ValueBase() = default;
  virtual void Startup() = 0;
  // t is the eased progress of the current pass; `passes` whole changes are added first (incremental loops).
  virtual void Apply(float t, int passes) = 0;
  virtual void SetTextOptions(bool /*richText*/, ScrambleMode /*scramble*/, const std::string& /*chars*/) {}
};

// The value of float tweens, the most common kind: frames apply it without a virtual call.
class FloatValue final : public ValueBase {
 public:
  FloatValue(std::function<float()> getter, std::function<void(const float&)> setter, float end)
      : end_(end), setter_(std::move(setter)), getter_(std::move(getter)) {}

  void Startup() override {
    start_ = getter_();
    change_ = end_ - start_;
  }
  void Apply(float t, int passes) override {
    // The end is written as given, not as start plus change.
    if (t == 1 && passes == 0) {
      setter_(end_);
    } else {
      setter_(start_ + change_ * (static_cast<float>(passes) + t));
    }
  }
  // Apply(t, 0) before the end, where an eased 1 needs no exact end value.
  void ApplyBeforeEnd(float t) { setter_(start_ + change_ * t); }

 private:
  // What every step reads first.
  float start_ = 0;
  float change_ = 0;
  float end_;
  std::function<void(const float&)> setter_;
  std::function<float()> getter_;
};

enum class State : std::uint8_t { Free, Live, Dead };

// Seconds for a duration or delay: negative counts as 0; throws std::invalid_argument naming the operation
// when not a finite number.
float CheckedSeconds(float seconds, const char* operation, const char* what);

// The flags that tell, in one comparison, that a frame only moves a tween along its first pass.
struct Gate {
  State state = State::Free;
  bool nested = false;  // plays inside a sequence
  bool paused = false;
  bool fresh = true;  // not stepped yet: see Core::createdFrame
  bool hasTarget = false;
  bool started = false;     // the getter was read; a sequence has begun
  bool hasCurve = false;    // a curve replaces the ease
  bool floatValue = false;  // the value is a FloatValue

  std::uint64_t Bits() const { return std::bit_cast<std::uint64_t>(*this); }
};
static_assert(sizeof(Gate) == sizeof(std::uint64_t));

// Live, at the top level, playing, stepped before, started, eased by a named ease, and of a float; with a
// target or without.
inline constexpr std::uint64_t kPlainGate =
    std::bit_cast<std::uint64_t>(Gate{State::Live, false, false, false, false, true, false, true});
inline constexpr std::uint64_t kPlainTargetedGate =
    std::bit_cast<std::uint64_t>(Gate{State::Live, false, false, false, true, true, false, true});

struct Core;

// An entry of a sequence: a tween it plays, or a callback.
struct Child {
  Core* tween = nullptr;
  std::function<void()> callback;
  double at = 0;
  double span = 0;    // the tween's delay and all its passes
  bool done = false;  // the callback ran, or the tween reached its end
};

// A pooled tween.
struct alignas(64) Core {
  Core() = default;
  ~Core() { DropValue(); }
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  // What a frame reads of every tween: one cache line, then the value in the next.
  Gate gate;
  ValueBase* value = nullptr;  // in valueStorage or heapValue
  EaseFunction easeFunction = EaseFunctionOf(kDefaultEase);
  double elapsed = 0;  // stepped seconds since it was first stepped, delay included
  double inverseDuration = 0;
  float duration = 0;
  float delay = 0;
  float overshoot = kDefaultOvershoot;
  bool ignoreTimeScale = false;
  bool hasOnUpdate = false;

  alignas(16) std::byte valueStorage[96];

  std::unique_ptr<engine::AnimationCurve> curve;  // replaces the ease when set
  std::unique_ptr<ValueBase> heapValue;
  int loops = 1;  // -1: endless
  Ease ease = kDefaultEase;
  LoopType loopType = LoopType::Restart;
  bool isSequence = false;
  bool completing = false;  // its end is being applied: no second completion from its own callbacks
  // How deep its own OnUpdate and OnComplete are running; a callback replaced meanwhile waits in next*.
  std::uint8_t updateDepth = 0;
  std::uint8_t completeDepth = 0;
  std::uint32_t index = 0;
  std::uint32_t generation = 1;
  std::int64_t createdFrame = 0;  // it first moves on a later frame
  engine::Ref<engine::Object> target;
  std::uint64_t targetId = 0;
  std::function<void()> onUpdate;
  std::function<void()> onComplete;
  std::optional<std::function<void()>> nextOnUpdate;
  std::optional<std::function<void()>> nextOnComplete;
  // Sequences only.
  std::vector<Child> children;  // by `at`, those at the same time in the order they were added
  double joinAt = 0;            // where the entry added last starts
  double lastTime = 0;
  int lastPass = -1;

  template <class V, class... Args>
  void EmplaceValue(Args&&... args) {
    DropValue();
    gate.floatValue = std::is_same_v<V, FloatValue>;
    if constexpr (sizeof(V) <= sizeof(valueStorage) && alignof(V) <= 16) {
      value = ::new (static_cast<void*>(valueStorage)) V(std::forward<Args>(args)...);
    } else {
      heapValue = std::make_unique<V>(std::forward<Args>(args)...);
      value = heapValue.get();
    }
  }
  void DropValue() {
    gate.floatValue = false;
    if (value && !heapValue) value->~ValueBase();
    heapValue.reset();
    value = nullptr;
  }
  void UseEase(Ease named, float overshootOfBack) {
    ease = named;
    easeFunction = EaseFunctionOf(named);
    overshoot = overshootOfBack;
    curve.reset();
    gate.hasCurve = false;
  }
  void UseCurve(const engine::AnimationCurve& shape) {
    curve = std::make_unique<engine::AnimationCurve>(shape);
    gate.hasCurve = true;
  }
  // Back to a fresh live tween, keeping its place and generation.
  void Revive(bool sequence, std::int64_t frame);
  // Lets go of everything it holds.
  void Clear();
};

// A service of its world, stepped in the AfterUpdate phase. Handles reach it through weak references,
// so a handle that outlives its world reads as a dead tween.
class Manager : public engine::WorldService, public std::enable_shared_from_this<Manager> {
 public:
  explicit Manager(engine::World& world);

  // The manager of the world, made on first use.
  static Manager& For(engine::World& world) { return world.Service<Manager>(); }
  static Manager& Current() { return For(engine::World::Current()); }

  Core& Create(bool isSequence);
  // A tween of a value of type V over this many seconds, ready to be set up through its handle.
  template <class V, class... Args>
  Tweener CreateTween(float duration, Args&&... args) {
    Core& core = Create(false);
    core.duration = duration;
    core.EmplaceValue<V>(std::forward<Args>(args)...);
    return TweenerHandleOf(core);
  }
  Tweener TweenerHandleOf(const Core& core);
  Sequence SequenceHandleOf(const Core& core);
  Core* Resolve(std::uint32_t index, std::uint32_t generation);

  // One frame: every live top-level tween that was not made during this frame advances.
  void Step();
  void Kill(Core& core, bool complete);
  int KillTarget(std::uint64_t targetId, bool complete);
  int KillAll(bool complete);
  int ActiveCount() const;
  // Playing tweens that will end by themselves.
  bool HasPendingWork() const;

  // The tween now plays inside a sequence and leaves the top level.
  void Nest(Core& core) {
    core.gate.nested = true;
    compact_ = true;
  }

  std::minstd_rand& Random() { return random_; }

 private:
  // One tween's frame; dt is the scaled and the unscaled frame time.
  void StepTween(Core& core, const double dt[2], std::int64_t frame);
  // Moves the tween to `time` (seconds since it was scheduled, delay included); true once it is past its end.
  bool Advance(Core& core, double time);
  // Shows the tween `local` seconds into pass `pass`; before 0 is its start, and one without duration is
  // at its end otherwise.
  void Render(Core& core, int pass, double local);
  void RenderValue(Core& core, float progress, int passes);
  void RenderSequence(Core& sequence, double time, int pass);
  void RunSequence(Core& sequence, double time);
  void RewindSequence(Core& sequence);
  void Startup(Core& core);
  void CallOnUpdate(Core& core);
  void CallOnComplete(Core& core);
  void Finish(Core& core);
  void MarkDead(Core& core);
  // Marks the tween dead when the scope ends, also when a callback in it throws.
  struct DiesAfterwards {
    Manager& manager;
    Core& core;
    ~DiesAfterwards() { manager.MarkDead(core); }
  };
  void Recycle();

  // Records in chunks, so that the tweens of a frame lie side by side in memory.
  static constexpr std::uint32_t kChunk = 64;
  Core& Slot(std::uint32_t index) { return chunks_[index / kChunk][index % kChunk]; }
  std::vector<std::unique_ptr<Core[]>> chunks_;
  std::uint32_t slotCount_ = 0;
  std::vector<std::uint32_t> free_;
  std::vector<Core*> roots_;  // top-level tweens in creation order
  std::vector<Core*> dead_;   // recycled at the end of a step, when nothing walks the lists
  std::vector<Core*> recycling_;
  bool stepping_ = false;
  bool compact_ = false;  // roots_ holds tweens that died or went into a sequence
  std::minstd_rand random_{0x5eed};
};

}  // namespace tween::detail
