/*
 * Hands one texture pointer, null included, to the raw images listed in `ImageComponents`, through
 * `ForEachTarget`.
 */
#include "presentation/texture_image_proxy.h"

TextureImageProxy::~TextureImageProxy() = default;

void TextureImageProxy::SetTexture(engine::Texture* texture) {
  presentation_detail::ForEachTarget(ImageComponents,
                                     [texture](engine::RawImage& image) { image.SetTexture(texture); });
}
