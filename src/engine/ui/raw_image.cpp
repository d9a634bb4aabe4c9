#include "engine/ui/raw_image.h"

namespace engine {

// Out of line, so that the type's virtual table and type information live in the UI library.
RawImage::~RawImage() = default;

}  // namespace engine
