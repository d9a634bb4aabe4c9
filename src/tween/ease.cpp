#include "tween/ease.h"

#include <cmath>

namespace tween {

namespace {

constexpr float kPi = 3.14159265358979323846f;

float OutBounce(float t) {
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

// In-out from an in-ease: the first half runs it forward, the second half mirrored.
template <class In>
float InOut(float t, In in) {
  return t < 0.5f ? in(2 * t) / 2 : 1 - in(2 - 2 * t) / 2;
}

float Power(float t, int n) {
  float r = 1;
  for (int i = 0; i < n; ++i) r *= t;
  return r;
}

}  // namespace

float EvaluateEase(Ease ease, float t, float overshoot) {
  if (!(t > 0)) return 0;
  if (t >= 1) return 1;
  const float back = overshoot;
  const float elasticPeriod = 2 * kPi / 3;
  auto inPow = [](int n) { return [n](float x) { return Power(x, n); }; };
  auto inExpo = [](float x) { return x <= 0 ? 0.0f : std::exp2(10 * x - 10); };
  auto inCirc = [](float x) { return 1 - std::sqrt(1 - x * x); };
  auto inBack = [back](float x) { return (back + 1) * x * x * x - back * x * x; };
  auto inElastic = [elasticPeriod](float x) {
    if (x <= 0) return 0.0f;
    if (x >= 1) return 1.0f;
    return -std::exp2(10 * x - 10) * std::sin((10 * x - 10.75f) * elasticPeriod);
  };
  auto inBounce = [](float x) { return 1 - OutBounce(1 - x); };
  auto out = [t](auto in) { return 1 - in(1 - t); };

  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InSine:
      return 1 - std::cos(t * kPi / 2);
    case Ease::OutSine:
      return std::sin(t * kPi / 2);
    case Ease::InOutSine:
      return (1 - std::cos(kPi * t)) / 2;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return 1 - (1 - t) * (1 - t);
    case Ease::InOutQuad:
      return InOut(t, inPow(2));
    case Ease::InCubic:
      return Power(t, 3);
    case Ease::OutCubic:
      return out(inPow(3));
    case Ease::InOutCubic:
      return InOut(t, inPow(3));
    case Ease::InQuart:
      return Power(t, 4);
    case Ease::OutQuart:
      return out(inPow(4));
    case Ease::InOutQuart:
      return InOut(t, inPow(4));
    case Ease::InQuint:
      return Power(t, 5);
    case Ease::OutQuint:
      return out(inPow(5));
    case Ease::InOutQuint:
      return InOut(t, inPow(5));
    case Ease::InExpo:
      return inExpo(t);
    case Ease::OutExpo:
      return out(inExpo);
    case Ease::InOutExpo:
      return InOut(t, inExpo);
    case Ease::InCirc:
      return inCirc(t);
    case Ease::OutCirc:
      return out(inCirc);
    case Ease::InOutCirc:
      return InOut(t, inCirc);
    case Ease::InElastic:
      return inElastic(t);
    case Ease::OutElastic:
      return out(inElastic);
    case Ease::InOutElastic:
      return InOut(t, inElastic);
    case Ease::InBack:
      return inBack(t);
    case Ease::OutBack:
      return out(inBack);
    case Ease::InOutBack:
      return InOut(t, inBack);
    case Ease::InBounce:
      return inBounce(t);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      return InOut(t, inBounce);
  }
  return t;
}

}  // namespace tween
