// TextureImageProxy: one colour or texture write, or one colour tween, for a list of raw UI images.
#pragma once

#include <vector>

#include "engine/object.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/texture.h"
#include "presentation/color_proxy.h"

class TextureImageProxy : public ColorProxy<TextureImageProxy, engine::RawImage> {
 public:
  ~TextureImageProxy() override;

  std::vector<engine::Ref<engine::RawImage>> ImageComponents;

  // None clears the images' textures.
  void SetTexture(engine::Texture* texture);

  const std::vector<engine::Ref<engine::RawImage>>& Targets() const { return ImageComponents; }
};
