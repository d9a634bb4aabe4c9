/*
 * Builds tweens that write text, colours, alpha or a range into UI objects, and hands each back so
 * that the caller can chain settings. Counts, colours, alpha and range go through `TweenOf` or
 * `VirtualOf`, which skip the write once the target is gone. Number counts first pass through
 * `CountInto`, which chooses the formatting and the equality test by number type at compile time.
 * `DOText` builds its own tween because it starts from the live text, and `DORandomNumber` is a
 * delayed call with a per-frame update.
 */
#include "presentation/ui_extension.h"

#include <cmath>
#include <random>
#include <type_traits>
#include <utility>

#include "engine/culture.h"
#include "engine/object.h"
#include "presentation/target_tween.h"
#include "tween/tweens.h"

using presentation_detail::TweenOf;
using presentation_detail::VirtualOf;

namespace {

// Whole numbers as plain digits; floats in the general format of the device's culture, 7 digits at most.
std::string WholeNumberText(int value) {
  return engine::Culture::Current().FormatInteger(value);
}
std::string FloatNumberText(float value) {
  // Seven significant digits, not seven decimals: 1234.5678 comes out as 1234.568, with the
  // culture's own decimal separator.
  return engine::Culture::Current().FormatGeneral(value, 7);
}

// A counting tween of T written into the text; no tween when the ends are equal.
template <class T, class Text>
std::optional<tween::Tweener> CountInto(Text& target, T startValue, T endValue, float duration,
                                        bool ignoreTimeScale) {
  auto write = [](Text& text, T value) {
    if constexpr (std::is_same_v<T, int>) {
      text.SetText(WholeNumberText(value));
    } else {
      text.SetText(FloatNumberText(value));
    }
  };
  bool equal;
  if constexpr (std::is_same_v<T, int>) {
    equal = startValue == endValue;
  } else {
    // The tolerance is absolute: 1 and 1.000005 count as equal, while near 1000 neighbouring
    // floats already lie about 0.00006 apart, so there only identical values do.
    equal = std::fabs(startValue - endValue) < UIExtension::kNumberTolerance;
  }
  if (equal) {
    // The text may be showing something else, so the end value is written even though nothing is
    // left to count.
    write(target, endValue);
    return std::nullopt;
  }
  return presentation_detail::TweenOf(target, startValue, endValue, duration, ignoreTimeScale, write);
}

// Random.Range for whole numbers: from min up to but not including max; min when they are equal, and
// from max (excluded) up to min (included) when they are the wrong way round.
int RandomRange(int min, int max) {
  // One generator for the flickers of the process: they are for the eye only.
  static std::minstd_rand random{0x5eed};
  // Equal ends need their own case: the distribution requires its lower bound not to exceed its
  // upper one, and min to max - 1 would break that.
  if (min == max) return min;
  // With 3 and 7 this draws 3 to 6; the reversed 7 and 3 below draws 4 to 7. The comparison also
  // keeps max - 1 and max + 1 from overflowing.
  if (min < max) return std::uniform_int_distribution<int>(min, max - 1)(random);
  return std::uniform_int_distribution<int>(max + 1, min)(random);
}

}  // namespace

void UIExtension::SetLayer(engine::SceneObject& target, int layer, bool includeChild) {
  // The object itself comes first, so a layer out of range throws here before any descendant has
  // changed.
  target.SetLayer(layer);
  if (!includeChild) return;
  engine::Transform& transform = target.GetTransform();
  for (int i = 0; i < transform.ChildCount(); ++i)
    SetLayer(transform.GetChild(i).GetSceneObject(), layer, true);
}

tween::Tweener UIExtension::DOText(engine::MeshText& target, std::string endValue, float duration,
                                   bool ignoreTimeScale, bool richTextEnabled,
                                   tween::ScrambleMode scrambleMode, const std::string& scrambleChars) {
  engine::Ref<engine::MeshText> ref(&target);
  // The getter reads the text when the tween asks for it, not when this method is called, so
  // changes made in between count. Once the component is gone it answers an empty string, and the
  // setter does nothing.
  tween::Tweener tween = tween::Tweens::To([ref] { return ref ? ref->GetText() : std::string(); },
                                           [ref](const std::string& shown) {
                                             if (engine::MeshText* text = ref.Get()) text->SetText(shown);
                                           },
                                           std::move(endValue), duration);
  tween.SetTextOptions(richTextEnabled, scrambleMode, scrambleChars)
      .SetTarget(target)
      .SetUpdate(ignoreTimeScale);
  return tween;
}

std::optional<tween::Tweener> UIExtension::DONumber(engine::Text& target, int startValue, int endValue,
                                                    float duration, bool ignoreTimeScale) {
  return CountInto(target, startValue, endValue, duration, ignoreTimeScale);
}

// Both ends must have the same type: a call with 1 and 2.5f matches the int and the float overload
// equally well and does not compile.
std::optional<tween::Tweener> UIExtension::DONumber(engine::Text& target, float startValue, float endValue,
                                                    float duration, bool ignoreTimeScale) {
  return CountInto(target, startValue, endValue, duration, ignoreTimeScale);
}

std::optional<tween::Tweener> UIExtension::DONumber(engine::MeshText& target, int startValue, int endValue,
                                                    float duration, bool ignoreTimeScale) {
  return CountInto(target, startValue, endValue, duration, ignoreTimeScale);
}

std::optional<tween::Tweener> UIExtension::DONumber(engine::MeshText& target, float startValue,
                                                    float endValue, float duration, bool ignoreTimeScale) {
  return CountInto(target, startValue, endValue, duration, ignoreTimeScale);
}

tween::Tweener UIExtension::DORandomNumber(engine::MeshText& target, int finalValue, int randomMin,
                                           int randomMax, float duration, bool ignoreTimeScale) {
  engine::Ref<engine::MeshText> ref(&target);
  // The final number is written by the delayed call itself, so killing the tween early leaves the
  // last random number on show.
  tween::Tweener tween = tween::Tweens::DelayedCall(
      duration,
      [ref, finalValue] {
        if (engine::MeshText* text = ref.Get()) text->SetText(WholeNumberText(finalValue));
      },
      ignoreTimeScale);
  // No target is set, so killing the text's tweens does not stop the flicker; the caller needs the
  // returned tween for that. If the text is destroyed first, both callbacks do nothing.
  tween.OnUpdate([ref, randomMin, randomMax] {
    if (engine::MeshText* text = ref.Get()) text->SetText(WholeNumberText(RandomRange(randomMin, randomMax)));
  });
  return tween;
}

tween::Tweener UIExtension::DOColor(engine::Image& target, engine::Color startValue, engine::Color endValue,
                                    float duration, bool ignoreTimeScale) {
  return TweenOf(target, startValue, endValue, duration, ignoreTimeScale,
                 [](engine::Image& image, engine::Color color) { image.SetColor(color); });
}

tween::Tweener UIExtension::DOColor(engine::Image& target, engine::Color endValue, float duration,
                                    bool ignoreTimeScale) {
  // The start colour is read now, at the call. A later change of the image's colour does not move
  // the start, even if the tween begins after a delay.
  return DOColor(target, target.GetColor(), endValue, duration, ignoreTimeScale);
}

tween::Tweener UIExtension::DoAlpha(engine::CanvasGroup& target, float to, float duration,
                                    bool ignoreTimeScale) {
  // As with the colour, the starting alpha is fixed at the call, so a fade made while another is
  // running starts from the alpha reached so far.
  return VirtualOf(target, target.GetAlpha(), to, duration, ignoreTimeScale,
                   [](engine::CanvasGroup& group, float alpha) { group.SetAlpha(alpha); });
}

tween::Tweener UIExtension::DoRange(engine::HsvModifier& target, float to, float duration,
                                    bool ignoreTimeScale) {
  // The range is a plain field of the modifier, so each step assigns it directly instead of
  // calling a setter.
  return VirtualOf(target, target.range, to, duration, ignoreTimeScale,
                   [](engine::HsvModifier& modifier, float range) { modifier.range = range; });
}
