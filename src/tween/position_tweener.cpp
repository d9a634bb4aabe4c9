/*
 * Reads and writes the local position straight through the transform, keeping no copy here.
 */
#include "tween/position_tweener.h"

#include "engine/transform.h"

namespace tween {

engine::Vector3 PositionTweener::Value() const {
  return GetTransform().LocalPosition();
}
void PositionTweener::SetValue(engine::Vector3 position) {
  GetTransform().SetLocalPosition(position);
}

}  // namespace tween
