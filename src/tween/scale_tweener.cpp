/*
 * Reads and writes the local scale straight through the transform, without caching it.
 */
#include "tween/scale_tweener.h"

#include "engine/transform.h"

namespace tween {

engine::Vector3 ScaleTweener::Value() const {
  return GetTransform().LocalScale();
}
void ScaleTweener::SetValue(engine::Vector3 scale) {
  GetTransform().SetLocalScale(scale);
}

}  // namespace tween
