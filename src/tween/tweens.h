// The tween library's entry points: tweens from a getter to a setter, virtual tweens, delayed calls,
// sequences, and killing by target. They work on the tweens of the current world, which steps them once
// per frame after the updates; a tween made during a frame first moves on the next one.
#pragma once

#include <concepts>
#include <functional>
#include <string>
#include <type_traits>

#include "engine/math.h"
#include "engine/object.h"
#include "tween/tween.h"

namespace tween {

template <class T>
concept TweenValue = std::same_as<T, float> || std::same_as<T, int> || std::same_as<T, engine::Vector2> ||
    std::same_as<T, engine::Vector3> || std::same_as<T, engine::Color> || std::same_as<T, engine::Rect>;

template <class T>
using Getter = std::function<T()>;
template <class T>
using Setter = std::function<void(const T&)>;

class Tweens {
 public:
  // Runs a value from what the getter returns when the tween starts (after its delay) to `end` over
  // `duration` seconds (negative: 0), writing every step through the setter; the end value is written
  // exactly. The kind of value is that of `end`; whole numbers are rounded to the nearest. Throws
  // std::invalid_argument without a getter or a setter or for a duration that is not a finite number, and
  // std::logic_error when the thread has no world.
  template <TweenValue T>
  static Tweener To(std::type_identity_t<Getter<T>> getter, std::type_identity_t<Setter<T>> setter, T end,
                    float duration);
  // A text written over the getter's text, character by character (see SetTextOptions).
  static Tweener To(Getter<std::string> getter, Setter<std::string> setter, std::string end, float duration);

  // A plain value from `from` to `to`, handed to the callback at every step.
  static Tweener Virtual(float from, float to, float duration, std::function<void(float)> onVirtualUpdate);
  // Calls the callback once `delay` seconds (scaled, or unscaled when ignoring the time scale) have passed,
  // never on the frame it was asked for; its OnUpdate runs at every frame of the wait.
  static Tweener DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale);
  static Sequence CreateSequence();

  // Kills the top-level tweens whose target is this object, completing them first when asked; how many.
  static int Kill(const engine::Object& target, bool complete = false);
  static int KillAll(bool complete = false);
  // Live top-level tweens of the current world.
  static int TotalActive();
};

extern template Tweener Tweens::To<float>(Getter<float>, Setter<float>, float, float);
extern template Tweener Tweens::To<int>(Getter<int>, Setter<int>, int, float);
extern template Tweener Tweens::To<engine::Vector2>(Getter<engine::Vector2>, Setter<engine::Vector2>,
                                                    engine::Vector2, float);
extern template Tweener Tweens::To<engine::Vector3>(Getter<engine::Vector3>, Setter<engine::Vector3>,
                                                    engine::Vector3, float);
extern template Tweener Tweens::To<engine::Color>(Getter<engine::Color>, Setter<engine::Color>, engine::Color,
                                                  float);
extern template Tweener Tweens::To<engine::Rect>(Getter<engine::Rect>, Setter<engine::Rect>, engine::Rect,
                                                 float);

}  // namespace tween
