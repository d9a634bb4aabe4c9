// The named eases of tweens: how a tween's progress through its duration maps to progress of its value.
#pragma once

#include <cstdint>

namespace tween {

enum class Ease : std::uint8_t {
  Linear,
  InSine,
  OutSine,
  InOutSine,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InQuart,
  OutQuart,
  InOutQuart,
  InQuint,
  OutQuint,
  InOutQuint,
  InExpo,
  OutExpo,
  InOutExpo,
  InCirc,
  OutCirc,
  InOutCirc,
  InElastic,
  OutElastic,
  InOutElastic,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce,
};

// What a tween uses unless told otherwise; sequences and delayed calls run linearly.
inline constexpr Ease kDefaultEase = Ease::OutQuad;
// How far the Back eases swing past their ends.
inline constexpr float kDefaultOvershoot = 1.70158f;

// Progress t in 0..1 shaped by the ease: 0 at 0 and 1 at 1 for every ease; the Back and Elastic eases leave
// 0..1 on the way. t outside 0..1 is clamped.
float EvaluateEase(Ease ease, float t, float overshoot = kDefaultOvershoot);

// One ease's shape as a function, for callers that evaluate it many times: they choose it once, where
// EvaluateEase chooses it at every call. EaseFunctionOf(ease)(t, overshoot) is EvaluateEase(ease, t,
// overshoot).
using EaseFunction = float (*)(float t, float overshoot);
EaseFunction EaseFunctionOf(Ease ease);

}  // namespace tween
