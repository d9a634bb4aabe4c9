/*
 * Locks each drag to one axis. The first clear movement picks the axis, and the other coordinate
 * is then held at its starting value before ScrollRect sees the event.
 */
#include "presentation/single_direction_scroll_view.h"

#include <cmath>

SingleDirectionScrollView::~SingleDirectionScrollView() = default;

void SingleDirectionScrollView::OnBeginDrag(engine::PointerEventData& eventData) {
  lastPos = eventData.position;
  ScrollRect::OnBeginDrag(eventData);
}

void SingleDirectionScrollView::OnDrag(engine::PointerEventData& eventData) {
  if (dim == DIM_Y) {
    eventData.position.x = lastPos.x;
  } else if (dim == DIM_X) {
    eventData.position.y = lastPos.y;
  } else if (dim == DIM_NOT_INIT) {
    const float dx = std::fabs(eventData.position.x - lastPos.x);
    const float dy = std::fabs(eventData.position.y - lastPos.y);
    // Until one distance leads by more than EPS, the axis stays open and the event passes
    // unchanged.
    if (dx - dy > EPS) {
      dim = DIM_X;
      eventData.position.y = lastPos.y;
    } else if (dy - dx > EPS) {
      dim = DIM_Y;
      eventData.position.x = lastPos.x;
    }
  }
  ScrollRect::OnDrag(eventData);
}

void SingleDirectionScrollView::OnEndDrag(engine::PointerEventData& eventData) {
  // Lets the next drag choose its axis afresh.
  dim = DIM_NOT_INIT;
  ScrollRect::OnEndDrag(eventData);
}
