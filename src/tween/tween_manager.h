// Inside the tween library: the pooled tween records and the per-world manager that steps them. Not for
// use outside src/tween.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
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

enum class State : std::uint8_t { Free, Live, Dead };

// Seconds for a duration or delay: negative counts as 0; throws std::invalid_argument naming the operation
// when not a finite number.
float CheckedSeconds(float seconds, const char* operation, const char* what);

struct Core;

// An entry of a sequence: a tween it plays, or a callback.
struct Child {
  Core* tween = nullptr;
  std::function<void()> callback;
  double at = 0;
  double span = 0;    // the tween's delay and all its passes
  bool done = false;  // the callback ran, or the tween reached its end
};

// A pooled tween. What a frame reads comes first: the fields in one cache line, the value, when it is small
// enough, in the next.
struct alignas(64) Core {
  Core() = default;
  ~Core() { DropValue(); }
  Core(const Core&) = delete;
  Core& operator=(const Core&) = delete;

  ValueBase* value = nullptr;                     // in valueStorage or heapValue
  std::unique_ptr<engine::AnimationCurve> curve;  // replaces the ease when set
  double elapsed = 0;  // stepped seconds since it was first stepped, delay included
  double inverseDuration = 0;
  float duration = 0;
  float delay = 0;
  float overshoot = kDefaultOvershoot;
  int loops = 1;  // -1: endless
  Ease ease = kDefaultEase;
  LoopType loopType = LoopType::Restart;
  State state = State::Free;
  bool isSequence = false;
  bool started = false;  // the getter was read; a sequence has begun
  bool paused = false;
  bool ignoreTimeScale = false;
  bool nested = false;  // plays inside a sequence
  bool hasTarget = false;
  bool hasOnUpdate = false;
  bool completing = false;  // its end is being applied: no second completion from its own callbacks
  bool fresh = true;        // not stepped yet: see createdFrame
  // How deep its own OnUpdate and OnComplete are running; a callback replaced meanwhile waits in next*.
  std::uint8_t updateDepth = 0;
  std::uint8_t completeDepth = 0;

  alignas(16) std::byte valueStorage[96];
  std::unique_ptr<ValueBase> heapValue;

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
    if constexpr (sizeof(V) <= sizeof(valueStorage) && alignof(V) <= 16) {
      value = ::new (static_cast<void*>(valueStorage)) V(std::forward<Args>(args)...);
    } else {
      heapValue = std::make_unique<V>(std::forward<Args>(args)...);
      value = heapValue.get();
    }
  }
  void DropValue() {
    if (value && !heapValue) value->~ValueBase();
    heapValue.reset();
    value = nullptr;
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
    core.nested = true;
    compact_ = true;
  }

  std::minstd_rand& Random() { return random_; }

 private:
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

  std::deque<Core> slots_;
  std::vector<std::uint32_t> free_;
  std::vector<Core*> roots_;  // top-level tweens in creation order
  std::vector<Core*> dead_;   // recycled at the end of a step, when nothing walks the lists
  std::vector<Core*> recycling_;
  bool stepping_ = false;
  bool compact_ = false;  // roots_ holds tweens that died or went into a sequence
  std::minstd_rand random_{0x5eed};
};

}  // namespace tween::detail
