#include "engine/ui/rect_transform.h"

#include <cmath>

#include "engine/transform.h"

namespace engine {

RectTransform::~RectTransform() = default;

Rect RectTransform::ScreenRect() const {
  const Transform& transform = GetTransform();
  Vector3 position = transform.Position();
  Vector3 scale = transform.LossyScale();
  float width = size_delta_.x * std::fabs(scale.x);
  float height = size_delta_.y * std::fabs(scale.y);
  return {position.x - pivot_.x * width, position.y - pivot_.y * height, width, height};
}

}  // namespace engine
