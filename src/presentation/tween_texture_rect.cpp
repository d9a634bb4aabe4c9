/*
 * Blends a raw image's texture rectangle between `from` and `to`. Reads and writes both pass
 * through `Cache`, so whichever comes first finds or adds the image and shows `from` on it.
 */
#include "presentation/tween_texture_rect.h"

#include "engine/log.h"

TweenTextureRect::~TweenTextureRect() = default;

void TweenTextureRect::Cache() {
  if (mCached) return;
  engine::SceneObject& go = GetSceneObject();
  engine::RawImage* image = go.GetComponent<engine::RawImage>();
  if (image == nullptr) {
    engine::Log::Warning(go.Name() + " has no RawImage component; adding one dynamically.");
    image = &go.AddComponent<engine::RawImage>();
  }
  mTextureImage = image;
  // Written directly, not through `SetValue`: that calls `Cache` again, and with `mCached` still
  // false the two would recurse without end.
  image->SetUvRect(from);
  mCached = true;
}

engine::Rect TweenTextureRect::value() {
  Cache();
  const engine::RawImage* image = mTextureImage.Get();
  return image ? image->UvRect() : engine::Rect{};
}

void TweenTextureRect::SetValue(engine::Rect rect) {
  Cache();
  if (engine::RawImage* image = mTextureImage.Get()) image->SetUvRect(rect);
}

void TweenTextureRect::OnUpdate(float factor, bool /*isFinished*/) {
  // The factor is not clamped: from x 0 to x 1, a factor of 1.2 gives keep -0.2 and x 1.2.
  const float keep = 1 - factor;
  SetValue({from.x * keep + to.x * factor, from.y * keep + to.y * factor,
            from.width * keep + to.width * factor, from.height * keep + to.height * factor});
}

TweenTextureRect& TweenTextureRect::Begin(engine::SceneObject& go, float duration, engine::Rect rect,
                                          float delay) {
  TweenTextureRect& tweener = PropertyTweener::Begin<TweenTextureRect>(go, duration, delay);
  // On a tweener never used, the first use shows the old `from` first, so `from` keeps it.
  tweener.from = tweener.value();
  tweener.to = rect;
  tweener.FinishIfInstant();
  return tweener;
}
