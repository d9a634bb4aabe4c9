// What the property proxies share: writing one value to every target of a list, and tweening a value that
// a proxy writes to its whole list at every step.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/math.h"
#include "engine/object.h"
#include "tween/tween.h"
#include "tween/tweens.h"

namespace presentation_detail {

// Calls write(target) for every entry in list order, skipping those never assigned or destroyed. By index,
// so that a write whose hooks change the list (an activation, say) leaves the walk safe.
template <class T, class F>
void ForEachTarget(const std::vector<engine::Ref<T>>& targets, F&& write) {
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if (T* target = targets[i].Get()) write(*target);
  }
}

// A tween of a value from `start` (never read from the targets, so every run begins there) to `end`, whose
// steps go through write(proxy, value) for as long as the proxy lives. Its target is the proxy, so that
// killing the proxy's tweens stops it; with ignoreTimeScale it keeps its speed at any time scale.
template <class V, class Proxy, class Write>
tween::Tween ProxyTween(Proxy& proxy, V start, V end, float duration, bool ignoreTimeScale, Write write) {
  engine::Ref<Proxy> self(&proxy);
  tween::Tween tween = tween::Tweens::To<V>([start] { return start; },
                                            [self, write](const V& value) {
                                              if (Proxy* live = self.Get()) write(*live, value);
                                            },
                                            end, duration);
  tween.SetTarget(proxy).SetUpdate(ignoreTimeScale);
  return tween;
}

}  // namespace presentation_detail
