/*
 * Places the object at an offset chosen by direction flags and tweens it to the local origin.
 * DoMoveEnter finishes any earlier move before it sets the new start.
 */
#include "presentation/common_ui_move_enter.h"

#include "engine/math.h"
#include "engine/transform.h"
#include "tween/shortcuts.h"

CommonUIMoveEnter::~CommonUIMoveEnter() = default;

namespace {

bool Has(CommonUIMoveEnter::DirectionType flags, CommonUIMoveEnter::DirectionType flag) {
  return (static_cast<int>(flags) & static_cast<int>(flag)) != 0;
}

}  // namespace

// Left | Top with the default distances gives (-100, 100, 0); an axis without a flag stays at 0.
void CommonUIMoveEnter::SetToStart(DirectionType directionType) {
  float x = 0;
  if (Has(directionType, DirectionType::Left)) {
    x = -Horizontal;
  } else if (Has(directionType, DirectionType::Right)) {
    x = Horizontal;
  }
  float y = 0;
  if (Has(directionType, DirectionType::Top)) {
    y = Vertical;
  } else if (Has(directionType, DirectionType::Bottom)) {
    y = -Vertical;
  }
  GetTransform().SetLocalPosition({x, y, 0});
}

void CommonUIMoveEnter::DoMoveEnter(DirectionType directionType) {
  // Must precede SetToStart: completing the old move puts the object at its end point.
  if (_tweener.IsActive()) _tweener.Kill(true);
  SetToStart(directionType);
  _tweener = tween::DoLocalMove(GetTransform(), engine::Vector3::Zero(), Duration, false);
  _tweener.SetEase(Curve);
}
