// The two shapes of the toolkit's tweens: a value from a given start, and a plain value from where the
// target is now, each written into a target for as long as it lives, with the target as the tween's.
#pragma once

#include "engine/object.h"
#include "tween/tween.h"
#include "tween/tweens.h"

namespace presentation_detail {

// From `start` (never read from the target, so every run begins there) to `end`: write(target, value) at
// every step. Killing the target's tweens stops it; with ignoreTimeScale it keeps its speed at any time
// scale.
template <class V, class Target, class Write>
tween::Tweener TweenOf(Target& target, V start, V end, float duration, bool ignoreTimeScale, Write write) {
  engine::Ref<Target> ref(&target);
  tween::Tweener tween = tween::Tweens::To<V>([start] { return start; },
                                              [ref, write](const V& value) {
                                                if (Target* live = ref.Get()) write(*live, value);
                                              },
                                              end, duration);
  tween.SetTarget(target).SetUpdate(ignoreTimeScale);
  return tween;
}

// A virtual float tween from `from` to `to`, handed to write(target, value) at every step; otherwise as
// TweenOf.
template <class Target, class Write>
tween::Tweener VirtualOf(Target& target, float from, float to, float duration, bool ignoreTimeScale,
                         Write write) {
  engine::Ref<Target> ref(&target);
  tween::Tweener tween = tween::Tweens::Virtual(from, to, duration, [ref, write](float value) {
    if (Target* live = ref.Get()) write(*live, value);
  });
  tween.SetTarget(target).SetUpdate(ignoreTimeScale);
  return tween;
}

}  // namespace presentation_detail
