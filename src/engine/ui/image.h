// A UI image: a graphic that draws a sprite, whose fill amount shows a part of it, as progress bars do.
#pragma once

#include "engine/math.h"
#include "engine/ui/graphic.h"
#include "engine/ui/sprite.h"

namespace engine {

class Image : public Graphic {
 public:
  ~Image() override;

  float GetFillAmount() const { return fill_amount_; }
  // The shown part, 0 (nothing) to 1 (all): kept within 0..1.
  void SetFillAmount(float amount) { fill_amount_ = Mathf::Clamp01(amount); }

  // May be none: the image then draws its colour alone.
  Sprite* GetSprite() const { return sprite_.Get(); }
  void SetSprite(Sprite* sprite) { sprite_ = sprite; }

 private:
  float fill_amount_ = 1;
  Ref<Sprite> sprite_;
};

}  // namespace engine
