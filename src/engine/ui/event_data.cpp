/*
 * Keeps the previously pressed element, which a repeated set of the same one doesn't overwrite.
 */
#include "engine/ui/event_data.h"

#include "engine/scene_object.h"

namespace engine {

void PointerEventData::SetPointerPress(SceneObject* pressed) {
  if (pointerPress.Get() == pressed) return;
  lastPress = pointerPress;
  pointerPress = pressed;
}

}  // namespace engine
