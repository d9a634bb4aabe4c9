// engine::ICanvasRaycastFilter: a component that decides whether a screen point hits its UI element.
#pragma once

#include "engine/math.h"

namespace engine {

class Camera;

// Asked, with the filters of the element's ancestors, before a raycast counts an element as hit; one
// answer of false and the point passes through to the elements below. The UI is drawn in screen space
// here, so the camera is always null.
class ICanvasRaycastFilter {
 public:
  virtual ~ICanvasRaycastFilter() = default;
  virtual bool IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera) = 0;
};

}  // namespace engine
