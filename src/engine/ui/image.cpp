#include "engine/ui/image.h"

namespace engine {

// Out of line, so that the type's virtual table and type information live in the UI library.
Image::~Image() = default;

}  // namespace engine
