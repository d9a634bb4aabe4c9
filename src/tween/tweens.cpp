/*
 * Creates tweens on the current world's Manager and hands back handles to them. A typed value
 * pairs a getter and setter with an end value: the Manager calls its Startup once, when the tween
 * first passes its delay, then Apply with eased progress at each step it renders. Arguments are
 * checked before a record is taken, so a call that throws on them leaves no tween behind. The
 * calls that kill or count tweens go straight to the same Manager.
 */
#include "tween/tweens.h"

#include <fmt/format.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <utility>

#include "tween/text_reveal.h"
#include "tween/tween_manager.h"

namespace tween {

namespace {

using detail::Manager;

using detail::CheckedSeconds;

// start + change * amount, where amount counts whole changes (incremental passes) plus the eased progress.
// Floats have a value of their own (detail::FloatValue).
int Step(int start, int change, float amount) {
  // Worked out in double, so large ints keep their digits, and clamped because an overshooting
  // ease or many incremental passes can leave the int range, where the cast would be undefined.
  // From 10 to 15, two whole passes and an eased 0.5 give 10 + 5 * 2.5 = 22.5, which rounds to 23.
  const double value = std::round(static_cast<double>(start) + static_cast<double>(change) * amount);
  return static_cast<int>(std::clamp(value, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}
engine::Vector2 Step(engine::Vector2 start, engine::Vector2 change, float amount) {
  return start + change * amount;
}
engine::Vector3 Step(engine::Vector3 start, engine::Vector3 change, float amount) {
  return start + change * amount;
}
engine::Color Step(engine::Color start, engine::Color change, float amount) {
  return start + change * amount;
}
engine::Rect Step(engine::Rect start, engine::Rect change, float amount) {
  return {start.x + change.x * amount, start.y + change.y * amount, start.width + change.width * amount,
          start.height + change.height * amount};
}

template <class T>
T Change(const T& start, const T& end) {
  return end - start;
}
template <>
int Change(const int& start, const int& end) {
  // Subtracts in long long, since INT_MAX - INT_MIN overflows an int. A change that is too wide
  // saturates; Apply still lands on the exact end, because it writes end_ itself.
  return static_cast<int>(std::clamp(static_cast<long long>(end) - start, static_cast<long long>(INT_MIN),
                                     static_cast<long long>(INT_MAX)));
}
template <>
engine::Rect Change(const engine::Rect& start, const engine::Rect& end) {
  return {end.x - start.x, end.y - start.y, end.width - start.width, end.height - start.height};
}

template <class T>
class PropertyValue final : public detail::ValueBase {
 public:
  PropertyValue(Getter<T> getter, Setter<T> setter, T end)
      : end_(end), setter_(std::move(setter)), getter_(std::move(getter)) {}

  void Startup() override {
    // Read here and not at construction, so a tween with a delay or inside a sequence starts from
    // what the property holds when its turn comes.
    start_ = getter_();
    change_ = Change(start_, end_);
  }
  void Apply(float t, int passes) override {
    // The end is written as given, not as start plus change.
    if (t == 1 && passes == 0) {
      setter_(end_);
    } else {
      setter_(Step(start_, change_, static_cast<float>(passes) + t));
    }
  }

 private:
  // What every step reads first.
  T start_{};
  T change_{};
  T end_;
  Setter<T> setter_;
  Getter<T> getter_;
};

// A text tween. It ignores the pass count, so incremental loops show the same reveal again. The
// random generator is the Manager's own, and the Manager also owns the record that holds this
// value, so the reference stays valid.
class TextValue final : public detail::ValueBase {
 public:
  TextValue(Getter<std::string> getter, Setter<std::string> setter, std::string end, std::minstd_rand& random)
      : getter_(std::move(getter)), setter_(std::move(setter)), end_(std::move(end)), random_(random) {}

  void Startup() override {
    started_ = true;
    Prepare(getter_());
  }
  void Apply(float t, int /*passes*/) override {
    Reveal(from_, to_, t, scramble_, random_, shown_);
    setter_(shown_);
  }
  void SetTextOptions(bool richText, ScrambleMode scramble, const std::string& chars) override {
    richText_ = richText;
    mode_ = scramble;
    chars_ = chars;
    // Before the start, storing the options is enough, as Startup prepares with them. Afterwards
    // both texts are built again from the kept start text: the getter could by now return a
    // half-revealed one.
    if (started_) Prepare(from_.Text());
  }

 private:
  void Prepare(std::string from) {
    from_ = RevealText(std::move(from), richText_);
    to_ = RevealText(end_, richText_);
    scramble_ = ScrambleCharacters(mode_, chars_);
  }

  Getter<std::string> getter_;
  Setter<std::string> setter_;
  std::string end_;
  std::minstd_rand& random_;
  bool richText_ = true;
  ScrambleMode mode_ = ScrambleMode::None;
  std::string chars_;
  bool started_ = false;
  RevealText from_;
  RevealText to_;
  std::vector<std::string> scramble_;
  std::string shown_;  // reused from step to step
};

void CheckAccessors(bool getter, bool setter) {
  // An empty std::function would otherwise throw only when called, in the middle of a later step.
  if (!getter || !setter)
    throw std::invalid_argument("tween::Tweens::To: a tween needs both a getter and a setter");
}

}  // namespace

// T is deduced from `end` alone; type_identity_t keeps the accessors out of deduction, so plain
// lambdas convert to them.
template <TweenValue T>
Tweener Tweens::To(std::type_identity_t<Getter<T>> getter, std::type_identity_t<Setter<T>> setter, T end,
                   float duration) {
  CheckAccessors(static_cast<bool>(getter), static_cast<bool>(setter));
  const float seconds = CheckedSeconds(duration, "tween::Tweens::To", "duration");
  Manager& manager = Manager::Current();
  if constexpr (std::is_same_v<T, float>) {
    return manager.CreateTween<detail::FloatValue>(seconds, std::move(getter), std::move(setter), end);
  } else {
    return manager.CreateTween<PropertyValue<T>>(seconds, std::move(getter), std::move(setter), end);
  }
}

// The template's body is in this file, so each value type needs an instantiation here for other
// files to link against it.
template Tweener Tweens::To<float>(Getter<float>, Setter<float>, float, float);
template Tweener Tweens::To<int>(Getter<int>, Setter<int>, int, float);
template Tweener Tweens::To<engine::Vector2>(Getter<engine::Vector2>, Setter<engine::Vector2>,
                                             engine::Vector2, float);
template Tweener Tweens::To<engine::Vector3>(Getter<engine::Vector3>, Setter<engine::Vector3>,
                                             engine::Vector3, float);
template Tweener Tweens::To<engine::Color>(Getter<engine::Color>, Setter<engine::Color>, engine::Color,
                                           float);
template Tweener Tweens::To<engine::Rect>(Getter<engine::Rect>, Setter<engine::Rect>, engine::Rect, float);

Tweener Tweens::To(Getter<std::string> getter, Setter<std::string> setter, std::string end, float duration) {
  CheckAccessors(static_cast<bool>(getter), static_cast<bool>(setter));
  const float seconds = CheckedSeconds(duration, "tween::Tweens::To", "duration");
  Manager& manager = Manager::Current();
  return manager.CreateTween<TextValue>(seconds, std::move(getter), std::move(setter), std::move(end),
                                        manager.Random());
}

Tweener Tweens::Virtual(float from, float to, float duration, std::function<void(float)> onVirtualUpdate) {
  const float seconds = CheckedSeconds(duration, "tween::Tweens::Virtual", "duration");
  Manager& manager = Manager::Current();
  // The start is a constant, so the tween reads no property and can run as an ordinary float
  // tween.
  Getter<float> getter = [from] { return from; };
  Setter<float> setter = [callback = std::move(onVirtualUpdate)](const float& value) {
    if (callback) callback(value);
  };
  return manager.CreateTween<detail::FloatValue>(seconds, std::move(getter), std::move(setter), to);
}

// A tween without a value: the wait is its duration, and the callback is its onComplete. With a
// delay of 0.5 and frames of 0.2 seconds, elapsed goes 0.2, 0.4, 0.6, and the third step calls it.
// Killing the tween with `complete` runs the callback at once.
Tweener Tweens::DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale) {
  const float seconds = CheckedSeconds(delay, "tween::Tweens::DelayedCall", "delay");
  Manager& manager = Manager::Current();
  detail::Core& core = manager.Create(false);
  core.duration = seconds;
  core.UseEase(Ease::Linear, kDefaultOvershoot);
  core.ignoreTimeScale = ignoreTimeScale;
  core.onComplete = std::move(callback);
  return manager.TweenerHandleOf(core);
}

Sequence Tweens::CreateSequence() {
  Manager& manager = Manager::Current();
  return manager.SequenceHandleOf(manager.Create(true));
}

// Matches by object id among live top-level tweens that have a target; those nested in a sequence
// are passed over and not counted.
int Tweens::Kill(const engine::Object& target, bool complete) {
  return Manager::Current().KillTarget(target.Id(), complete);
}

int Tweens::KillAll(bool complete) {
  return Manager::Current().KillAll(complete);
}

// Paused and delayed tweens count too, while a sequence counts as one, whatever it contains.
int Tweens::TotalActive() {
  return Manager::Current().ActiveCount();
}

}  // namespace tween
