/*
 * Writes one range value to a whole list of HSV modifiers, at once or over time through a tween
 * that calls SetRange.
 */
#include "presentation/hsv_effect_proxy.h"

#include <stdexcept>

#include "presentation/proxy_targets.h"
#include "presentation/target_tween.h"

HsvEffectProxy::~HsvEffectProxy() = default;

void HsvEffectProxy::SetRange(float range) {
  presentation_detail::ForEachTarget(HsvModifiers,
                                     [range](engine::HsvModifier& modifier) { modifier.range = range; });
}

// One start value serves the whole list: with ranges 0.2 and 0.6, the tween runs from 0.2 for
// both. The checks come first because that value is read from the first entry.
tween::Tweener HsvEffectProxy::DoRange(float endValue, float duration, bool ignoreTimeScale) {
  if (HsvModifiers.empty()) throw std::logic_error("HsvEffectProxy.DoRange: HsvModifiers is empty");
  const engine::HsvModifier* first = HsvModifiers.front().Get();
  if (first == nullptr) throw std::logic_error("HsvEffectProxy.DoRange: HsvModifiers[0] is missing");
  // Through the proxy's own setter, so that entries missing by then are passed over.
  return presentation_detail::VirtualOf(*this, first->range, endValue, duration, ignoreTimeScale,
                                        [](HsvEffectProxy& proxy, float range) { proxy.SetRange(range); });
}
