#include "engine/ui/graphic.h"

namespace engine {

// Out of line, so that the type's virtual table and type information live in the UI library.
Graphic::~Graphic() = default;

}  // namespace engine
