// SingleDirectionScrollView: a scroll view that locks each drag to the axis whose movement first leads the
// other's by more than 4 pixels.
#pragma once

#include "engine/math.h"
#include "engine/ui/event_data.h"
#include "engine/ui/scroll_rect.h"

class SingleDirectionScrollView : public engine::ScrollRect {
 public:
  static constexpr int DIM_NOT_INIT = -1;
  static constexpr int DIM_X = 0;
  static constexpr int DIM_Y = 1;
  static constexpr float EPS = 4.0f;

  ~SingleDirectionScrollView() override;

  // The locked axis of the drag under way.
  int dim = DIM_NOT_INIT;
  // The pointer where the drag began.
  engine::Vector2 lastPos;

  void OnBeginDrag(engine::PointerEventData& eventData) override;
  // Pins the other axis of the pointer record to where the drag began, in place, so that the scroll
  // view, and everyone after it that gets the same record, sees the pinned coordinate.
  void OnDrag(engine::PointerEventData& eventData) override;
  // Unlocks the axis.
  void OnEndDrag(engine::PointerEventData& eventData) override;
};
