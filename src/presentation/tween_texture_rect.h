// TweenTextureRect: the property tweener of a raw UI image's texture rectangle.
#pragma once

#include "engine/math.h"
#include "engine/object.h"
#include "engine/scene_object.h"
#include "engine/ui/raw_image.h"
#include "tween/property_tweener.h"

// Overshooting curves overshoot the rectangle.
class TweenTextureRect : public tween::PropertyTweener {
 public:
  ~TweenTextureRect() override;

  engine::Rect from{1, 1, 1, 1};
  engine::Rect to{1, 1, 1, 1};
  engine::Ref<engine::RawImage> mTextureImage;
  bool mCached = false;

  // The image's texture rectangle; the first use finds the image.
  engine::Rect value();
  void SetValue(engine::Rect rect);

  // Once for the component's life: finds the raw image on the object, adding one with a warning when there
  // is none, and shows `from` on it.
  void Cache();

  // Runs the rectangle from what it shows now to `rect` over `duration` seconds after `delay`; with no
  // positive duration it is there at once and the tweener is left disabled.
  static TweenTextureRect& Begin(engine::SceneObject& go, float duration, engine::Rect rect, float delay = 0);

  void SetStartToCurrentValue() override { from = value(); }
  void SetEndToCurrentValue() override { to = value(); }

 protected:
  void OnUpdate(float factor, bool isFinished) override;
};
