// Inside the tween library: the pooled tween records and the per-world manager that steps them. Not for
// use outside src/tween.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/animation_curve.h"
#include "engine/object.h"
#include "engine/world.h"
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
  virtual void SetTextOptions(bool /*richText*/, ScrambleMode /*scramble*/, std::string /*chars*/) {}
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

struct Core {
  std::uint32_t index = 0;
  std::uint32_t generation = 1;
  State state = State::Free;
  bool isSequence = false;
  bool started = false;  // the getter was read; a sequence has begun
  bool paused = false;
  bool ignoreTimeScale = false;
  bool nested = false;      // plays inside a sequence
  bool completing = false;  // its end is being applied: no second completion from its own callbacks
  bool hasTarget = false;
  LoopType loopType = LoopType::Restart;
  Ease ease = kDefaultEase;
  float overshoot = kDefaultOvershoot;
  int loops = 1;  // -1: endless
  float duration = 0;
  float delay = 0;
  double elapsed = 0;  // stepped seconds since it was first stepped, delay included
  std::int64_t createdFrame = 0;
  engine::Ref<engine::Object> target;
  std::uint64_t targetId = 0;
  std::optional<engine::AnimationCurve> curve;
  std::unique_ptr<ValueBase> value;
  std::function<void()> onUpdate;
  std::function<void()> onComplete;
  // Sequences only.
  std::vector<Child> children;
  double lastTime = 0;
  int lastPass = -1;
};

class Manager : public std::enable_shared_from_this<Manager> {
 public:
  explicit Manager(engine::World& world);
  ~Manager();
  Manager(const Manager&) = delete;
  Manager& operator=(const Manager&) = delete;

  // The manager of the world, made and hooked into its frame loop on first use.
  static std::shared_ptr<Manager> For(engine::World& world);
  static std::shared_ptr<Manager> Current() { return For(engine::World::Current()); }

  Core& Create(bool isSequence);
  // A tween of this value over this many seconds, ready to be set up through its handle.
  Tween CreateTween(std::unique_ptr<ValueBase> value, float duration);
  Tween HandleOf(const Core& core);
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

  std::minstd_rand& Random() { return random_; }
  engine::World& World() const { return *world_; }

 private:
  // Moves the tween to `time` (seconds since it was scheduled, delay included); true once it is past its end.
  bool Advance(Core& core, double time);
  // Shows the tween `local` seconds into pass `pass`; before 0 is its start, and one without duration is
  // at its end otherwise.
  void Render(Core& core, int pass, double local);
  void RenderSequence(Core& sequence, double time, int pass);
  void RunSequence(Core& sequence, double time);
  void RewindSequence(Core& sequence);
  void Startup(Core& core);
  void Finish(Core& core);
  void MarkDead(Core& core);
  void Recycle();

  engine::World* world_;
  std::deque<Core> slots_;
  std::vector<std::uint32_t> free_;
  std::vector<Core*> roots_;  // top-level tweens in creation order
  std::vector<Core*> dead_;   // recycled at the end of a step, when nothing walks the lists
  std::vector<Core*> recycling_;
  bool stepping_ = false;
  std::minstd_rand random_{0x5eed};
};

}  // namespace tween::detail
