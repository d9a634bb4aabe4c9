// A UI button: a press runs its click event, when the button is interactable and shown.
#pragma once

#include "engine/component.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/ui_event.h"

namespace engine {

// A click of the event system presses it too.
class Button : public Behaviour, public IPointerClickHandler {
 public:
  ~Button() override;

  // onClick.AddListener(...) for code, AddPersistentListener for the scene's own reactions.
  UIEvent onClick;

  bool IsInteractable() const { return interactable_; }
  void SetInteractable(bool interactable) { interactable_ = interactable; }

  // The player's press: runs onClick when the button is interactable, active and enabled; true when it
  // did. A hidden button cannot be pressed.
  bool Press();

  void OnPointerClick(PointerEventData& /*eventData*/) override { Press(); }

 private:
  bool interactable_ = true;
};

}  // namespace engine
