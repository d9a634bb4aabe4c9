// A UI scroll view: dragging it moves its content along the axes it scrolls on, inside its viewport, which
// clips what lies outside.
#pragma once

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/rect_transform.h"

namespace engine {

// The content follows the pointer from where the drag began, without inertia or elastic bounds. A derived
// view may change the pointer record before it reaches the base's handlers.
class ScrollRect : public Behaviour, public IBeginDragHandler, public IDragHandler, public IEndDragHandler {
 public:
  ~ScrollRect() override;

  Ref<RectTransform> content;
  // The rectangle that shows the content; none means the scroll view's own rectangle does.
  Ref<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;

  bool IsDragging() const { return dragging_; }

  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnEndDrag(PointerEventData& eventData) override;

 private:
  bool dragging_ = false;
  Vector2 pointer_start_;
  Vector2 content_start_;
};

}  // namespace engine
