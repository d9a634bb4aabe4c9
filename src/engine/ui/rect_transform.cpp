/*
 * Turns an object's Transform into a UI rectangle. The anchored position has no store of its own
 * but is the Transform's local position, and ScreenRect is worked out anew on each call.
 */
#include "engine/ui/rect_transform.h"

#include <cmath>

#include "engine/transform.h"

namespace engine {

RectTransform::~RectTransform() = default;

Vector2 RectTransform::AnchoredPosition() const {
  return Vector2(GetTransform().LocalPosition());
}

void RectTransform::SetAnchoredPosition(Vector2 position) {
  Transform& transform = GetTransform();
  // Keeps the depth, which a 2D position doesn't carry.
  transform.SetLocalPosition({position.x, position.y, transform.LocalPosition().z});
}

Vector3 RectTransform::AnchoredPosition3D() const {
  return GetTransform().LocalPosition();
}

void RectTransform::SetAnchoredPosition3D(Vector3 position) {
  GetTransform().SetLocalPosition(position);
}

Rect RectTransform::ScreenRect() const {
  const Transform& transform = GetTransform();
  Vector3 position = transform.Position();
  Vector3 scale = transform.LossyScale();
  float width = size_delta_.x * std::fabs(scale.x);
  float height = size_delta_.y * std::fabs(scale.y);
  // Position (200, 100), pivot (0.5, 0.5), size 100 by 100 and scale 2 give a 200 by 200 rectangle
  // with its corner at (100, 0).
  return {position.x - pivot_.x * width, position.y - pivot_.y * height, width, height};
}

}  // namespace engine
