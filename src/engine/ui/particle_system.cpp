#include "engine/ui/particle_system.h"

namespace engine {

// Out of line, so that the type's virtual table and type information live in the UI library.
ParticleSystem::~ParticleSystem() = default;

}  // namespace engine
