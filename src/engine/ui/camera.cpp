#include "engine/ui/camera.h"

namespace engine {

Camera::~Camera() = default;

}  // namespace engine
