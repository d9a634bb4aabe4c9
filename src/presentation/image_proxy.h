// ImageProxy: one colour or sprite write, or one colour tween, for a list of UI images.
#pragma once

#include <vector>

#include "engine/object.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"
#include "presentation/color_proxy.h"

class ImageProxy : public ColorProxy<ImageProxy, engine::Image> {
 public:
  ~ImageProxy() override;

  std::vector<engine::Ref<engine::Image>> ImageComponents;

  // None clears the images' sprites.
  void SetSprite(engine::Sprite* sprite);

  const std::vector<engine::Ref<engine::Image>>& Targets() const { return ImageComponents; }
};
