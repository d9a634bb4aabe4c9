/*
 * Shifts and scales an element while it is enabled and restores its pose when disabled, using the
 * screen size read once in Awake.
 */
#include "presentation/screen_adapter.h"

#include <algorithm>

#include "engine/platform/screen.h"
#include "engine/transform.h"

ScreenAdapter::~ScreenAdapter() = default;

float ScreenAdapter::ScaleFor(int width, int height, float fullScale) {
  // For 1000 x 2000 and a fullScale of 1.2, r is about 1.082, t about 0.377 and the result about
  // 1.075.
  const float r = (static_cast<float>(width) / static_cast<float>(height)) / kReferenceAspect;
  float t = r < 1 ? 0 : (std::min(r, kUpperFactor) - 1) / kSpan;
  t = engine::Mathf::Clamp01(t);
  return 1 + (fullScale - 1) * t;
}

void ScreenAdapter::Awake() {
  screenWidth = engine::Screen::Width();
  screenHeight = engine::Screen::Height();
}

void ScreenAdapter::OnEnable() {
  engine::Transform& transform = GetTransform();
  // Saved before the changes, so repeated enables do not add up.
  originalPosition = transform.LocalPosition();
  originalScale = transform.LocalScale();
  transform.SetLocalPosition(originalPosition + m_position);
  const float s = ScaleFor(screenWidth, screenHeight, m_scale);
  transform.SetLocalScale({originalScale.x * s, originalScale.y * s, originalScale.z});
}

void ScreenAdapter::OnDisable() {
  engine::Transform& transform = GetTransform();
  transform.SetLocalPosition(originalPosition);
  transform.SetLocalScale(originalScale);
}
