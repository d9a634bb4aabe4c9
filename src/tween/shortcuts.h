// Ready-made tweens of engine components. Each tween's target is the component, so Tweens::Kill(component)
// finds it, and it ends without completing when the component is destroyed.
#pragma once

#include <string>

#include "engine/math.h"
#include "engine/transform.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "tween/tween.h"

namespace tween {

// The local position; with snapping every step lands on whole numbers.
Tweener DoLocalMove(engine::Transform& transform, engine::Vector3 to, float duration, bool snapping = false);
// The local rotation to these Euler angles (degrees), each angle taking the shorter way round.
Tweener DoLocalRotate(engine::Transform& transform, engine::Vector3 eulerAngles, float duration);
// The local scale.
Tweener DoScale(engine::Transform& transform, engine::Vector3 to, float duration);
// The group's alpha.
Tweener DoFade(engine::CanvasGroup& group, float to, float duration);
// The alpha of the graphic's colour.
Tweener DoFade(engine::Graphic& graphic, float to, float duration);
Tweener DoColor(engine::Graphic& graphic, engine::Color to, float duration);
// Writes `to` over the text's current text (see Tween::SetTextOptions).
Tweener DoText(engine::Text& text, std::string to, float duration, bool richText = true,
               ScrambleMode scramble = ScrambleMode::None, const std::string& scrambleChars = {});

}  // namespace tween
