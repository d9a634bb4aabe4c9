/*
 * Trims its own rectangle every frame: with maxHeight 400, a size-delta height of 500 becomes 400
 * and 300 stays.
 */
#include "presentation/camera/limit_height.h"

LimitHeight::~LimitHeight() = default;

void LimitHeight::Start() {
  rectTransform = GetComponent<engine::RectTransform>();
}

void LimitHeight::Update() {
  engine::RectTransform* rect = rectTransform.Get();
  if (rect == nullptr) return;
  const engine::Vector2 size = rect->SizeDelta();
  if (size.y > maxHeight) rect->SetSizeDelta({size.x, maxHeight});
}
