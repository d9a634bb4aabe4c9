#include "engine/ui/canvas_group.h"

namespace engine {

// Out of line, so that the type's virtual table and type information live in the UI library.
CanvasGroup::~CanvasGroup() = default;

}  // namespace engine
