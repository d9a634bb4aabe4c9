#include "tween/ease.h"

#include <cmath>
#include <cstddef>
#include <iterator>

namespace tween {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// The shapes on the open interval (0, 1); Clamped adds the ends.
float Power(float t, int n) {
  float r = 1;
  for (int i = 0; i < n; ++i) r *= t;
  return r;
}

float OutBounceShape(float t) {
  constexpr float n = 7.5625f;
  constexpr float d = 2.75f;
  if (t < 1 / d) return n * t * t;
  if (t < 2 / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

using Shape = float (*)(float t, float overshoot);

float InSine(float t, float) {
  return 1 - std::cos(t * kPi / 2);
}
float OutSine(float t, float) {
  return std::sin(t * kPi / 2);
}
float InOutSine(float t, float) {
  return (1 - std::cos(kPi * t)) / 2;
}
template <int N>
float InPower(float t, float) {
  return Power(t, N);
}
float InExpo(float t, float) {
  return t <= 0 ? 0.0f : std::exp2(10 * t - 10);
}
float InCirc(float t, float) {
  return 1 - std::sqrt(1 - t * t);
}
float InBack(float t, float overshoot) {
  return (overshoot + 1) * t * t * t - overshoot * t * t;
}
float InElastic(float t, float) {
  if (t <= 0) return 0.0f;
  if (t >= 1) return 1.0f;
  return -std::exp2(10 * t - 10) * std::sin((10 * t - 10.75f) * (2 * kPi / 3));
}
float InBounce(float t, float) {
  return 1 - OutBounceShape(1 - t);
}
float OutBounce(float t, float) {
  return OutBounceShape(t);
}

// Out-eases mirror their in-ease; in-out runs it forward on the first half and mirrored on the second.
template <Shape In>
float Out(float t, float overshoot) {
  return 1 - In(1 - t, overshoot);
}
template <Shape In>
float InOut(float t, float overshoot) {
  return t < 0.5f ? In(2 * t, overshoot) / 2 : 1 - In(2 - 2 * t, overshoot) / 2;
}

float Linear(float t, float) {
  return t;
}
float InQuad(float t, float) {
  return t * t;
}
float OutQuad(float t, float) {
  return 1 - (1 - t) * (1 - t);
}

template <Shape S>
float Clamped(float t, float overshoot) {
  if (!(t > 0)) return 0;
  if (t >= 1) return 1;
  return S(t, overshoot);
}

// Every ease with its shape, in the order of Ease: the table and the switch below are made from it.
#define TWEEN_EASES(X)                \
  X(Linear, &Linear)                  \
  X(InSine, &InSine)                  \
  X(OutSine, &OutSine)                \
  X(InOutSine, &InOutSine)            \
  X(InQuad, &InQuad)                  \
  X(OutQuad, &OutQuad)                \
  X(InOutQuad, &InOut<&InPower<2>>)   \
  X(InCubic, &InPower<3>)             \
  X(OutCubic, &Out<&InPower<3>>)      \
  X(InOutCubic, &InOut<&InPower<3>>)  \
  X(InQuart, &InPower<4>)             \
  X(OutQuart, &Out<&InPower<4>>)      \
  X(InOutQuart, &InOut<&InPower<4>>)  \
  X(InQuint, &InPower<5>)             \
  X(OutQuint, &Out<&InPower<5>>)      \
  X(InOutQuint, &InOut<&InPower<5>>)  \
  X(InExpo, &InExpo)                  \
  X(OutExpo, &Out<&InExpo>)           \
  X(InOutExpo, &InOut<&InExpo>)       \
  X(InCirc, &InCirc)                  \
  X(OutCirc, &Out<&InCirc>)           \
  X(InOutCirc, &InOut<&InCirc>)       \
  X(InElastic, &InElastic)            \
  X(OutElastic, &Out<&InElastic>)     \
  X(InOutElastic, &InOut<&InElastic>) \
  X(InBack, &InBack)                  \
  X(OutBack, &Out<&InBack>)           \
  X(InOutBack, &InOut<&InBack>)       \
  X(InBounce, &InBounce)              \
  X(OutBounce, &OutBounce)            \
  X(InOutBounce, &InOut<&InBounce>)

// In the order of Ease.
#define TWEEN_EASE_FUNCTION(name, shape) &Clamped<shape>,
constexpr EaseFunction kEases[] = {TWEEN_EASES(TWEEN_EASE_FUNCTION)};
#undef TWEEN_EASE_FUNCTION
static_assert(std::size(kEases) == static_cast<std::size_t>(Ease::InOutBounce) + 1);

}  // namespace

EaseFunction EaseFunctionOf(Ease ease) {
  const auto index = static_cast<std::size_t>(ease);
  return index < std::size(kEases) ? kEases[index] : kEases[0];
}

// A switch rather than the table: a caller that eases a value now and then is served best by a jump
// within one function, which inlines the shape.
float EvaluateEase(Ease ease, float t, float overshoot) {
  switch (ease) {
#define TWEEN_EASE_CASE(name, shape) \
  case Ease::name:                   \
    return Clamped<shape>(t, overshoot);
    TWEEN_EASES(TWEEN_EASE_CASE)
#undef TWEEN_EASE_CASE
  }
  return Clamped<&Linear>(t, overshoot);
}

#undef TWEEN_EASES

}  // namespace tween
