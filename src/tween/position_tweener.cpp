#include "tween/position_tweener.h"

#include "engine/transform.h"

namespace tween {

engine::Vector3 PositionTweener::Value() const {
  return GetTransform().LocalPosition();
}

void PositionTweener::SetValue(engine::Vector3 position) {
  GetTransform().SetLocalPosition(position);
}

PositionTweener& PositionTweener::Begin(engine::SceneObject& go, float duration, engine::Vector3 position,
                                        const engine::AnimationCurve* curve) {
  PositionTweener& tweener = PropertyTweener::Begin<PositionTweener>(go, duration, 0, curve);
  tweener.from = tweener.Value();
  tweener.to = position;
  tweener.FinishIfInstant();
  return tweener;
}

void PositionTweener::OnUpdate(float factor, bool /*isFinished*/) {
  SetValue(from * (1 - factor) + to * factor);
}

}  // namespace tween
