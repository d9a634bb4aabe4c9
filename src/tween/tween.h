// Handles to the tweens and sequences that the tween manager owns; a finished or killed tween's handle is
// inert.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "engine/animation_curve.h"
#include "engine/object.h"
#include "tween/ease.h"

namespace tween {

namespace detail {
class Manager;
struct Core;
}  // namespace detail

// How a looping tween starts its next pass: from the start again, back the way it came, or from where the
// last pass ended (each pass adds the whole change once more; texts restart).
enum class LoopType : std::uint8_t { Restart, Yoyo, Incremental };

// Which characters fill the not yet revealed places of a text tween.
enum class ScrambleMode { None, All, Uppercase, Lowercase, Numerals, Custom };

// A tween, a delayed call or a sequence. The setters chain and do nothing on an inert handle. The timing
// setters (delay, loops) take effect only before the tween has started, and not at all once it has been
// appended to a sequence, which then plays it.
class Tween {
 public:
  Tween() = default;

  // Not yet finished nor killed.
  bool IsActive() const;
  // Active and not paused.
  bool IsPlaying() const;
  // Seconds of one pass, without the delay.
  float Duration() const;

  Tween& SetEase(Ease ease);
  Tween& SetEase(Ease ease, float overshoot);
  // The curve's value at the tween's progress (0..1) becomes the value's progress; it may leave 0..1.
  Tween& SetEase(const engine::AnimationCurve& curve);
  // Negative delays count as none.
  Tween& SetDelay(float seconds);
  // -1 loops endlessly; 0 counts as 1.
  Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
  // Whether the tween follows the unscaled frame time, so that it keeps its speed at any time scale.
  Tween& SetUpdate(bool ignoreTimeScale);
  // The object the tween works on: Tweens::Kill(target) finds it by this, and the tween is dropped
  // without completing once the target is destroyed.
  Tween& SetTarget(const engine::Object& target);
  // For tweens of text; nothing for other tweens. With rich text on, markup tags are revealed whole and
  // take no time; Custom scrambles with the characters of scrambleChars (none there: no scrambling).
  Tween& SetTextOptions(bool richText, ScrambleMode scramble = ScrambleMode::None,
                        const std::string& scrambleChars = {});

  // After every step that moved the tween, including its last one.
  Tween& OnUpdate(std::function<void()> callback);
  // Once, when the tween reaches its end or is completed; after the last OnUpdate.
  Tween& OnComplete(std::function<void()> callback);

  void Pause();
  void Play();
  // Jumps to the end value, runs the completion callback and kills the tween. A tween that loops endlessly
  // ends where one pass ends.
  void Complete();
  // Completes first when asked to. A tween that plays inside a sequence belongs to it and is not killed.
  void Kill(bool complete = false);

  // The same tween, or both inert.
  friend bool operator==(const Tween& a, const Tween& b);

 protected:
  friend class detail::Manager;
  friend class Sequence;
  Tween(std::weak_ptr<detail::Manager> manager, std::uint32_t index, std::uint32_t generation)
      : manager_(std::move(manager)), index_(index), generation_(generation) {}

  // The live tween behind the handle and its manager, or nullptr.
  detail::Core* Resolve(std::shared_ptr<detail::Manager>& manager) const;

 private:
  std::weak_ptr<detail::Manager> manager_;
  std::uint32_t index_ = 0;
  std::uint32_t generation_ = 0;
};

// A tween of one value, as Tweens::To, Virtual and DelayedCall and the shortcuts make them (a sequence is
// the other kind of tween).
class Tweener : public Tween {
 public:
  Tweener() = default;

 private:
  friend class detail::Manager;
  Tweener(std::weak_ptr<detail::Manager> manager, std::uint32_t index, std::uint32_t generation)
      : Tween(std::move(manager), index, generation) {}
};

// A timeline of tweens, pauses and callbacks. It is built before it starts, on the frame it is created:
// adding to a sequence that has started, or that is no longer active, throws std::logic_error. Entries
// that start at the same time run in the order they were added.
//
// A tween added to it throws std::invalid_argument when it is inert, the sequence itself, of another
// world, or loops endlessly, and std::logic_error when it has started or already plays in a sequence.
class Sequence : public Tween {
 public:
  Sequence() = default;

  // Plays the tween after everything appended so far.
  Sequence& Append(const Tween& tween);
  // Plays the tween from where the tween or callback added last starts (the start when there is none).
  Sequence& Join(const Tween& tween);
  // Plays the tween from `at` seconds into the sequence (negative: 0); the sequence grows to hold it.
  Sequence& Insert(float at, const Tween& tween);
  // Plays the tween first, moving everything already there back by the tween's length.
  Sequence& Prepend(const Tween& tween);
  // Waits this many seconds (negative: none) before whatever is appended next.
  Sequence& AppendInterval(float seconds);
  // Moves everything already there back by this many seconds (negative: none).
  Sequence& PrependInterval(float seconds);
  // Calls the callback when the sequence gets there.
  Sequence& AppendCallback(std::function<void()> callback);
  Sequence& InsertCallback(float at, std::function<void()> callback);
  Sequence& PrependCallback(std::function<void()> callback);

 private:
  friend class detail::Manager;
  Sequence(std::weak_ptr<detail::Manager> manager, std::uint32_t index, std::uint32_t generation)
      : Tween(std::move(manager), index, generation) {}
  detail::Core* Editable(std::shared_ptr<detail::Manager>& manager, const char* operation) const;
  // The tween's record, checked as above and taken out of the top level.
  detail::Core* Adopt(detail::Core& sequence, const std::shared_ptr<detail::Manager>& manager,
                      const Tween& tween, const char* operation) const;
};

}  // namespace tween
