#include "engine/ui/hsv_modifier.h"

namespace engine {

// Out of line, so that the type's virtual table and type information live in the UI library.
HsvModifier::~HsvModifier() = default;

}  // namespace engine
