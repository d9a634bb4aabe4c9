// HotReloadHelper: a component with an editor-set text that only keeps its scene object across loads.
#pragma once

#include <string>

#include "engine/component.h"
#include "engine/scene_object.h"

class HotReloadHelper : public engine::Behaviour {
 public:
  std::string Code;

 protected:
  void Awake() override { GetSceneObject().DontDestroyOnLoad(); }
};
