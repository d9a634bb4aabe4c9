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

// In the order of Ease.
constexpr EaseFunction kEases[] = {
    &Clamped<&Linear>,
    &Clamped<&InSine>,
    &Clamped<&OutSine>,
    &Clamped<&InOutSine>,
    &Clamped<&InQuad>,
    &Clamped<&OutQuad>,
    &Clamped<&InOut<&InPower<2>>>,
    &Clamped<&InPower<3>>,
    &Clamped<&Out<&InPower<3>>>,
    &Clamped<&InOut<&InPower<3>>>,
    &Clamped<&InPower<4>>,
    &Clamped<&Out<&InPower<4>>>,
    &Clamped<&InOut<&InPower<4>>>,
    &Clamped<&InPower<5>>,
    &Clamped<&Out<&InPower<5>>>,
    &Clamped<&InOut<&InPower<5>>>,
    &Clamped<&InExpo>,
    &Clamped<&Out<&InExpo>>,
    &Clamped<&InOut<&InExpo>>,
    &Clamped<&InCirc>,
    &Clamped<&Out<&InCirc>>,
    &Clamped<&InOut<&InCirc>>,
    &Clamped<&InElastic>,
    &Clamped<&Out<&InElastic>>,
    &Clamped<&InOut<&InElastic>>,
    &Clamped<&InBack>,
    &Clamped<&Out<&InBack>>,
    &Clamped<&InOut<&InBack>>,
    &Clamped<&InBounce>,
    &Clamped<&OutBounce>,
    &Clamped<&InOut<&InBounce>>,
};
static_assert(std::size(kEases) == static_cast<std::size_t>(Ease::InOutBounce) + 1);

}  // namespace

EaseFunction EaseFunctionOf(Ease ease) {
  const auto index = static_cast<std::size_t>(ease);
  return index < std::size(kEases) ? kEases[index] : kEases[0];
}

// A switch rather than the table: a caller that eases one value now and then is served best by a jump
// within one function.
float EvaluateEase(Ease ease, float t, float overshoot) {
  switch (ease) {
    case Ease::Linear:
      return Clamped<&Linear>(t, overshoot);
    case Ease::InSine:
      return Clamped<&InSine>(t, overshoot);
    case Ease::OutSine:
      return Clamped<&OutSine>(t, overshoot);
    case Ease::InOutSine:
      return Clamped<&InOutSine>(t, overshoot);
    case Ease::InQuad:
      return Clamped<&InQuad>(t, overshoot);
    case Ease::OutQuad:
      return Clamped<&OutQuad>(t, overshoot);
    case Ease::InOutQuad:
      return Clamped<&InOut<&InPower<2>>>(t, overshoot);
    case Ease::InCubic:
      return Clamped<&InPower<3>>(t, overshoot);
    case Ease::OutCubic:
      return Clamped<&Out<&InPower<3>>>(t, overshoot);
    case Ease::InOutCubic:
      return Clamped<&InOut<&InPower<3>>>(t, overshoot);
    case Ease::InQuart:
      return Clamped<&InPower<4>>(t, overshoot);
    case Ease::OutQuart:
      return Clamped<&Out<&InPower<4>>>(t, overshoot);
    case Ease::InOutQuart:
      return Clamped<&InOut<&InPower<4>>>(t, overshoot);
    case Ease::InQuint:
      return Clamped<&InPower<5>>(t, overshoot);
    case Ease::OutQuint:
      return Clamped<&Out<&InPower<5>>>(t, overshoot);
    case Ease::InOutQuint:
      return Clamped<&InOut<&InPower<5>>>(t, overshoot);
    case Ease::InExpo:
      return Clamped<&InExpo>(t, overshoot);
    case Ease::OutExpo:
      return Clamped<&Out<&InExpo>>(t, overshoot);
    case Ease::InOutExpo:
      return Clamped<&InOut<&InExpo>>(t, overshoot);
    case Ease::InCirc:
      return Clamped<&InCirc>(t, overshoot);
    case Ease::OutCirc:
      return Clamped<&Out<&InCirc>>(t, overshoot);
    case Ease::InOutCirc:
      return Clamped<&InOut<&InCirc>>(t, overshoot);
    case Ease::InElastic:
      return Clamped<&InElastic>(t, overshoot);
    case Ease::OutElastic:
      return Clamped<&Out<&InElastic>>(t, overshoot);
    case Ease::InOutElastic:
      return Clamped<&InOut<&InElastic>>(t, overshoot);
    case Ease::InBack:
      return Clamped<&InBack>(t, overshoot);
    case Ease::OutBack:
      return Clamped<&Out<&InBack>>(t, overshoot);
    case Ease::InOutBack:
      return Clamped<&InOut<&InBack>>(t, overshoot);
    case Ease::InBounce:
      return Clamped<&InBounce>(t, overshoot);
    case Ease::OutBounce:
      return Clamped<&OutBounce>(t, overshoot);
    case Ease::InOutBounce:
      return Clamped<&InOut<&InBounce>>(t, overshoot);
  }
  return Clamped<&Linear>(t, overshoot);
}

}  // namespace tween
