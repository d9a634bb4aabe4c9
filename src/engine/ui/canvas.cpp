#include "engine/ui/canvas.h"

namespace engine {

// Out of line, so that the type's virtual table and type information live in the UI library.
Canvas::~Canvas() = default;

}  // namespace engine
