// CommonUIMoveEnter: slides its scene object in to its parent's origin from a side.
#pragma once

#include "engine/animation_curve.h"
#include "engine/component.h"
#include "tween/tween.h"

class CommonUIMoveEnter : public engine::Behaviour {
 public:
  // Bit flags; the values start at 2.
  enum class DirectionType : int {
    Left = 2,
    Right = 4,
    Top = 8,
    Bottom = 16,
  };

  ~CommonUIMoveEnter() override;

  // How far left or right, and above or below, the start point lies, in the parent's local units.
  float Horizontal = 100.0f;
  float Vertical = 100.0f;
  float Duration = 0.25f;
  // The ease of the move.
  engine::AnimationCurve Curve = engine::AnimationCurve::StraightRamp();
  // The move running, if any.
  tween::Tweener _tweener;

  // Left wins over Right and Top over Bottom; the local z is always 0.
  void SetToStart(DirectionType directionType);
  // Completes and kills the move before, if any, then moves from the start point to (0, 0, 0).
  void DoMoveEnter(DirectionType directionType);
};

constexpr CommonUIMoveEnter::DirectionType operator|(CommonUIMoveEnter::DirectionType a,
                                                     CommonUIMoveEnter::DirectionType b) {
  return static_cast<CommonUIMoveEnter::DirectionType>(static_cast<int>(a) | static_cast<int>(b));
}
