#include "presentation/hsv_effect_proxy.h"

#include <stdexcept>

#include "presentation/proxy_targets.h"
#include "tween/tweens.h"

HsvEffectProxy::~HsvEffectProxy() = default;

void HsvEffectProxy::SetRange(float range) {
  presentation_detail::ForEachTarget(HsvModifiers,
                                     [range](engine::HsvModifier& modifier) { modifier.range = range; });
}

tween::Tween HsvEffectProxy::DoRange(float endValue, float duration, bool ignoreTimeScale) {
  if (HsvModifiers.empty()) throw std::logic_error("HsvEffectProxy.DoRange: HsvModifiers is empty");
  const engine::HsvModifier* first = HsvModifiers.front().Get();
  if (first == nullptr) throw std::logic_error("HsvEffectProxy.DoRange: HsvModifiers[0] is missing");
  engine::Ref<HsvEffectProxy> self(this);
  tween::Tween tween = tween::Tweens::Virtual(first->range, endValue, duration, [self](float range) {
    if (HsvEffectProxy* proxy = self.Get()) proxy->SetRange(range);
  });
  tween.SetTarget(*this).SetUpdate(ignoreTimeScale);
  return tween;
}
