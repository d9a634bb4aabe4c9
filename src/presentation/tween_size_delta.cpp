#include "presentation/tween_size_delta.h"

TweenSizeDelta::~TweenSizeDelta() = default;

void TweenSizeDelta::Cache() {
  if (!mRectTransform) mRectTransform = GetComponent<engine::RectTransform>();
}

engine::Vector2 TweenSizeDelta::value() {
  Cache();
  const engine::RectTransform* rect = mRectTransform.Get();
  return rect ? rect->SizeDelta() : engine::Vector2{};
}

void TweenSizeDelta::SetValue(engine::Vector2 size) {
  Cache();
  if (engine::RectTransform* rect = mRectTransform.Get()) rect->SetSizeDelta(size);
}

void TweenSizeDelta::OnUpdate(float factor, bool /*isFinished*/) {
  // Weighted ends, so that a factor of 1 or more lands on `to` exactly.
  const float t = engine::Mathf::Clamp01(factor);
  SetValue(from * (1 - t) + to * t);
}
