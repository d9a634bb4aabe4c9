// TweenSizeDelta: the property tweener of a UI rectangle's size relative to its anchors.
#pragma once

#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/rect_transform.h"
#include "tween/property_tweener.h"

// The factor is clamped to 0..1 first: an overshooting curve never overshoots the size.
class TweenSizeDelta : public tween::PropertyTweener {
 public:
  ~TweenSizeDelta() override;

  engine::Vector2 from{1, 1};
  engine::Vector2 to{1, 1};
  engine::Ref<engine::RectTransform> mRectTransform;

  // The rectangle's size delta; (0, 0), and writes do nothing, while the object has no UI rectangle.
  engine::Vector2 value();
  void SetValue(engine::Vector2 size);

  // Looks the object's UI rectangle up whenever none is cached or the cached one is gone.
  void Cache();

 protected:
  void OnUpdate(float factor, bool isFinished) override;
};
