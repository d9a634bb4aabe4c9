/*
 * Ties the scene-file name "CodeUpdater" to the component class.
 */
#include "update/update_scene_types.h"

#include "engine/scene/scene_types.h"
#include "update/code_updater.h"

void RegisterUpdateSceneTypes(engine::SceneTypes& types) {
  types.ComponentType<CodeUpdater>("CodeUpdater");
}
