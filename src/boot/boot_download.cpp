/*
 * Looks up the boot download afresh on each call, giving null for a missing world, object or
 * component alike.
 */
#include "boot/boot_download.h"

#include "engine/scene_object.h"
#include "engine/world.h"

BootDownload* BootDownload::Find() {
  engine::World* world = engine::World::CurrentOrNull();
  if (world == nullptr) return nullptr;
  engine::SceneObject* object = world->Find(kSceneObjectName);
  return object == nullptr ? nullptr : object->GetComponent<BootDownload>();
}
