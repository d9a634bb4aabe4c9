/*
 * Hands one sprite to every present image in the list; colours go through ColorProxy.
 */
#include "presentation/image_proxy.h"

ImageProxy::~ImageProxy() = default;

void ImageProxy::SetSprite(engine::Sprite* sprite) {
  presentation_detail::ForEachTarget(ImageComponents,
                                     [sprite](engine::Image& image) { image.SetSprite(sprite); });
}
