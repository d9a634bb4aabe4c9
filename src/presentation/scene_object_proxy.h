// SceneObjectProxy: activates or deactivates a list of scene objects at once.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/scene_object.h"

class SceneObjectProxy : public engine::Component {
 public:
  ~SceneObjectProxy() override;

  std::vector<engine::Ref<engine::SceneObject>> Components;

  void SetActive(bool active);
};
