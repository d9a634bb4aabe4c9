// A raw UI image: a graphic that draws a part of a texture, chosen by its texture rectangle.
#pragma once

#include "engine/math.h"
#include "engine/ui/graphic.h"
#include "engine/ui/texture.h"

namespace engine {

class RawImage : public Graphic {
 public:
  ~RawImage() override;

  // May be none.
  Texture* GetTexture() const { return texture_.Get(); }
  void SetTexture(Texture* texture) { texture_ = texture; }
  // The part of the texture shown, in texture coordinates: (0, 0, 1, 1) is the whole texture.
  Rect UvRect() const { return uv_rect_; }
  void SetUvRect(Rect rect) { uv_rect_ = rect; }

 private:
  Ref<Texture> texture_;
  Rect uv_rect_{0, 0, 1, 1};
};

}  // namespace engine
