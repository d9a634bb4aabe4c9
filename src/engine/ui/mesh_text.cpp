#include "engine/ui/mesh_text.h"

namespace engine {

// Out of line, so that the type's virtual table and type information live in the UI library.
MeshText::~MeshText() = default;

}  // namespace engine
