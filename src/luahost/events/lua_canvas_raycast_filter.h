// LuaCanvasRaycastFilter: a Lua function decides whether a screen point hits the UI element.
#pragma once

#include <functional>

#include "engine/math.h"
#include "engine/ui/camera.h"
#include "engine/ui/raycast_filter.h"
#include "luahost/disposable_behaviour.h"

class LuaCanvasRaycastFilter : public DisposableBehaviour, public engine::ICanvasRaycastFilter {
 public:
  ~LuaCanvasRaycastFilter() override;

  // The answer while no Lua function is set.
  bool defaultValid = true;
  std::function<bool(engine::Vector2, engine::Camera*)> OnLuaIsRaycastLocationValid;

  bool IsRaycastLocationValid(engine::Vector2 screenPoint, engine::Camera* eventCamera) override;
  void LuaDispose() override { OnLuaIsRaycastLocationValid = nullptr; }
};
