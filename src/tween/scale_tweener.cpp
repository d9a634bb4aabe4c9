#include "tween/scale_tweener.h"

#include "engine/transform.h"

namespace tween {

engine::Vector3 ScaleTweener::Value() const {
  return GetTransform().LocalScale();
}

void ScaleTweener::SetValue(engine::Vector3 scale) {
  GetTransform().SetLocalScale(scale);
}

ScaleTweener& ScaleTweener::Begin(engine::SceneObject& go, float duration, engine::Vector3 scale,
                                  const engine::AnimationCurve* curve) {
  ScaleTweener& tweener = PropertyTweener::Begin<ScaleTweener>(go, duration, 0, curve);
  tweener.from = tweener.Value();
  tweener.to = scale;
  tweener.FinishIfInstant();
  return tweener;
}

void ScaleTweener::OnUpdate(float factor, bool /*isFinished*/) {
  SetValue(from * (1 - factor) + to * factor);
}

}  // namespace tween
