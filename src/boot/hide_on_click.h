// HideOnClick: a button's own reaction, set in its scene, that hides an object when it is pressed.
#pragma once

#include "engine/component.h"
#include "engine/object.h"

namespace engine {
class SceneObject;
}

namespace boot {

// Put beside a Button: once awake, every press hides `target` before the reactions that code adds
// (the boot view's notice window closes as its button is pressed, whatever the retry then does).
class HideOnClick final : public engine::Behaviour {
 public:
  engine::Ref<engine::SceneObject> target;

 protected:
  void Awake() override;
};

}  // namespace boot
