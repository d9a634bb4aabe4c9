#include "engine/ui/texture.h"

namespace engine {

// Out of line, so that the type's virtual table and type information live in the UI library.
Texture::~Texture() = default;

}  // namespace engine
