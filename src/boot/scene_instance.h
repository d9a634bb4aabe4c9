// The static Instance of a boot component: found on its well-known scene object, and kept.
#pragma once

#include "engine/object.h"
#include "engine/scene_object.h"
#include "engine/world.h"

namespace boot {

// The T of the active scene object `name` of the current world, looked up on first use and kept in
// `held` for that world (another world, a test's second start, looks up its own); null when there is
// none.
template <class T>
T* SceneInstance(engine::Ref<T>& held, const char* name) {
  engine::World* world = engine::World::CurrentOrNull();
  if (world == nullptr) return nullptr;
  T* kept = held.Get();
  if (kept != nullptr && &kept->GetSceneObject().GetWorld() == world) return kept;
  engine::SceneObject* object = world->Find(name);
  T* found = object == nullptr ? nullptr : object->template GetComponent<T>();
  held = found;
  return found;
}

}  // namespace boot
