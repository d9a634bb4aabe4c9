// A UI scroll view: its content moves inside its viewport, which clips what lies outside.
#pragma once

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/rect_transform.h"

namespace engine {

// Only what the presentation components read of it so far: which rectangles it scrolls and shows.
class ScrollRect : public Behaviour {
 public:
  ~ScrollRect() override;

  Ref<RectTransform> content;
  // The rectangle that shows the content; none means the scroll view's own rectangle does.
  Ref<RectTransform> viewport;
};

}  // namespace engine
