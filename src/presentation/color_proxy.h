// ColorProxy: the colour writes and colour tweens that GraphicProxy, ImageProxy and TextureImageProxy share,
// each over its own list of graphics.
#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "presentation/proxy_targets.h"
#include "presentation/target_tween.h"
#include "tween/tween.h"

// Self names its list through Targets(); T is the kind of graphic in it.
template <class Self, class T>
class ColorProxy : public engine::Component {
 public:
  // Sets the colour of every present target.
  void SetColor(engine::Color color) {
    presentation_detail::ForEachTarget(self().Targets(), [color](T& target) { target.SetColor(color); });
  }
  // The bytes divided by 255.
  void SetColor32(engine::Color32 color) { SetColor(color); }

  // Tweens the colour of every target from startValue, whatever the targets show, to endValue.
  tween::Tweener DOColor(engine::Color startValue, engine::Color endValue, float duration,
                         bool ignoreTimeScale = false) {
    return presentation_detail::TweenOf(self(), startValue, endValue, duration, ignoreTimeScale,
                                        [](Self& proxy, engine::Color color) { proxy.SetColor(color); });
  }
  tween::Tweener DOColor32(engine::Color32 startValue, engine::Color32 endValue, float duration,
                           bool ignoreTimeScale = false) {
    return DOColor(startValue, endValue, duration, ignoreTimeScale);
  }

 private:
  Self& self() { return static_cast<Self&>(*this); }
};
