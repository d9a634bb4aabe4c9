/*
 * Passes a behaviour's enabled changes and routines to its world, reached through the scene
 * object, so it must be attached first.
 */
#include "engine/component.h"

#include "engine/world.h"

namespace engine {

void Behaviour::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  // Stored before the world is told, so IsActiveAndEnabled already gives the new answer there.
  enabled_ = enabled;
  GetSceneObject().GetWorld().OnEnabledChanged(*this);
}

bool Behaviour::IsActiveAndEnabled() const {
  return enabled_ && GetSceneObject().ActiveInHierarchy();
}

RoutineId Behaviour::StartRoutine(Task<void> routine) {
  return GetSceneObject().GetWorld().StartRoutine(std::move(routine), *this);
}

bool Behaviour::StopRoutine(RoutineId id) {
  return GetSceneObject().GetWorld().StopRoutineOf(id, *this);
}

void Behaviour::StopAllRoutines() {
  GetSceneObject().GetWorld().StopRoutinesOf(*this);
}

}  // namespace engine
