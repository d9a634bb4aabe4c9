#include "engine/ui/sprite.h"

namespace engine {

// Out of line, so that the type's virtual table and type information live in the UI library.
Sprite::~Sprite() = default;

}  // namespace engine
