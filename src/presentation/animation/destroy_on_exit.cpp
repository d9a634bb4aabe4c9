/*
 * Turns entry into an animator state into a delayed destruction of the animator's object, waited
 * out in a task of its world.
 */
#include "presentation/animation/destroy_on_exit.h"

#include "engine/object.h"
#include "engine/scene_object.h"
#include "engine/task.h"
#include "engine/world.h"

namespace {

engine::Task<void> DestroyAfter(engine::Ref<engine::SceneObject> object, double seconds) {
  co_await engine::Wait{seconds};
  // The object may be gone when the wait ends; the reference then yields null and nothing is
  // destroyed.
  if (engine::SceneObject* alive = object.Get()) alive->GetWorld().Destroy(*alive);
}

}  // namespace

void DestroyOnExit::OnStateEnter(engine::Animator& animator, const engine::AnimatorStateInfo& state,
                                 int /*layerIndex*/) {
  engine::SceneObject& object = animator.GetSceneObject();
  engine::World& world = object.GetWorld();
  if (state.length <= 0) {
    world.Destroy(object);
    return;
  }
  world.Spawn(DestroyAfter(engine::Ref<engine::SceneObject>(&object), state.length));
}
