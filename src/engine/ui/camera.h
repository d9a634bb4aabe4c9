// A camera. The UI of this engine is drawn in screen space, without one; events and raycast filters
// carry a null camera, and Lua sees the type only as that.
#pragma once

#include "engine/component.h"

namespace engine {

class Camera : public Behaviour {
 public:
  ~Camera() override;
};

}  // namespace engine
