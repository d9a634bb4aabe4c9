#include "boot/hide_on_click.h"

#include <fmt/format.h>

#include <stdexcept>

#include "engine/scene_object.h"
#include "engine/ui/button.h"

namespace boot {

void HideOnClick::Awake() {
  auto* button = GetSceneObject().GetComponent<engine::Button>();
  if (button == nullptr) {
    throw std::logic_error(
        fmt::format("HideOnClick: the object '{}' has no Button to react to", GetSceneObject().Name()));
  }
  // The reference, not the object: a press after the target has gone hides nothing.
  button->onClick.AddPersistentListener([shown = target] {
    if (engine::SceneObject* object = shown.Get()) object->SetActive(false);
  });
}

}  // namespace boot
