// HsvEffectProxy: one write or tween of the range of a list of HSV modifier effects.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/hsv_modifier.h"
#include "tween/tween.h"

class HsvEffectProxy : public engine::Component {
 public:
  ~HsvEffectProxy() override;

  std::vector<engine::Ref<engine::HsvModifier>> HsvModifiers;

  void SetRange(float range);
  // From the first modifier's range to endValue, written through SetRange. Throws std::logic_error, and
  // makes no tween, when the list has no first modifier to start from.
  tween::Tweener DoRange(float endValue, float duration, bool ignoreTimeScale = false);
};
