/*
 * Checks the button's state before a press reaches its listeners.
 */
#include "engine/ui/button.h"

namespace engine {

Button::~Button() = default;

bool Button::Press() {
  if (!interactable_ || !IsActiveAndEnabled()) return false;
  onClick.Invoke();
  return true;
}

}  // namespace engine
