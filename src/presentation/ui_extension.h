// UIExtension: the ready-made animations and helpers the Lua user interface drives: layers, text reveals,
// counting numbers, random-number flicker, image colours, group alpha, HSV ranges, add-if-missing.
#pragma once

#include <optional>
#include <string>

#include "engine/math.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/hsv_modifier.h"
#include "engine/ui/image.h"
#include "engine/ui/mesh_text.h"
#include "engine/ui/text.h"
#include "tween/tween.h"

// Every tween is returned for the caller to chain its settings; with ignoreTimeScale it keeps its speed
// at any time scale. Each one's target is the object it works on (DORandomNumber's has none), so killing
// that object's tweens stops it. Tweens are made in the current world: std::logic_error without one.
class UIExtension {
 public:
  // The target's layer (0 to 31: std::out_of_range otherwise); with includeChild every descendant's too,
  // inactive ones included, parent before children.
  static void SetLayer(engine::SceneObject& target, int layer, bool includeChild);

  // Writes endValue over the target's text as it is when the tween starts.
  static tween::Tweener DOText(engine::MeshText& target, std::string endValue, float duration,
                               bool ignoreTimeScale = false, bool richTextEnabled = true,
                               tween::ScrambleMode scrambleMode = tween::ScrambleMode::None,
                               const std::string& scrambleChars = {});

  // Counts from startValue, whatever the text shows, to endValue. Equal ends (floats within 1e-5) are no
  // count: the end is written at once and there is no tween. Whole numbers are written as plain digits,
  // floats in the general format of the device's culture with at most 7 significant digits.
  static std::optional<tween::Tweener> DONumber(engine::Text& target, int startValue, int endValue,
                                                float duration, bool ignoreTimeScale = false);
  static std::optional<tween::Tweener> DONumber(engine::Text& target, float startValue, float endValue,
                                                float duration, bool ignoreTimeScale = false);
  static std::optional<tween::Tweener> DONumber(engine::MeshText& target, int startValue, int endValue,
                                                float duration, bool ignoreTimeScale = false);
  static std::optional<tween::Tweener> DONumber(engine::MeshText& target, float startValue, float endValue,
                                                float duration, bool ignoreTimeScale = false);

  // For `duration` seconds shows a whole number drawn from randomMin up to but not including randomMax at
  // every frame, then finalValue for good. A delayed call without a target.
  static tween::Tweener DORandomNumber(engine::MeshText& target, int finalValue, int randomMin, int randomMax,
                                       float duration, bool ignoreTimeScale = false);

  // The image's colour from startValue, or from the colour it has now.
  static tween::Tweener DOColor(engine::Image& target, engine::Color startValue, engine::Color endValue,
                                float duration, bool ignoreTimeScale = false);
  static tween::Tweener DOColor(engine::Image& target, engine::Color endValue, float duration,
                                bool ignoreTimeScale = false);

  // The group's alpha, and the modifier's range, from what they are now.
  static tween::Tweener DoAlpha(engine::CanvasGroup& target, float to, float duration,
                                bool ignoreTimeScale = false);
  static tween::Tweener DoRange(engine::HsvModifier& target, float to, float duration,
                                bool ignoreTimeScale = false);

  // The object's component of kind T that is not being destroyed, added when there is none.
  template <class T>
  static T& AddMissingComponent(engine::SceneObject& go) {
    for (T* component : go.GetComponents<T>()) {
      if (!component->IsDestroying()) return *component;
    }
    return go.AddComponent<T>();
  }
  template <class T>
  static T& AddMissingComponent(engine::Transform& transform) {
    return AddMissingComponent<T>(transform.GetSceneObject());
  }

  // The float equality of DONumber.
  static constexpr float kNumberTolerance = 0.00001f;
};
