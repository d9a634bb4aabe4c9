#include "engine/ui/text.h"

namespace engine {

// Out of line, so that the type's virtual table and type information live in the UI library.
Text::~Text() = default;

}  // namespace engine
