/*
 * Moves the content by how far the pointer has gone since the drag began. OnBeginDrag must have
 * accepted the drag, or OnDrag does nothing.
 */
#include "engine/ui/scroll_rect.h"

namespace engine {

ScrollRect::~ScrollRect() = default;

void ScrollRect::OnBeginDrag(PointerEventData& eventData) {
  if (!IsActiveAndEnabled()) return;
  RectTransform* moved = content.Get();
  if (moved == nullptr) return;
  dragging_ = true;
  pointer_start_ = eventData.position;
  content_start_ = moved->AnchoredPosition();
}

void ScrollRect::OnDrag(PointerEventData& eventData) {
  RectTransform* moved = content.Get();
  if (!dragging_ || moved == nullptr || !IsActiveAndEnabled()) return;
  const Vector2 offset = eventData.position - pointer_start_;
  // Counted from the start, so errors don't add up: content from (0, 10), pointer from (50, 50) to
  // (60, 80), vertical only, gives (0, 40).
  Vector2 position = content_start_;
  if (horizontal) position.x += offset.x;
  if (vertical) position.y += offset.y;
  moved->SetAnchoredPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& /*eventData*/) {
  dragging_ = false;
}

}  // namespace engine
