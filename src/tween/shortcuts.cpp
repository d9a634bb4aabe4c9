/*
 * Builds tweens that drive a property of one component. Most pair a getter and a setter for
 * Tweens::To; rotation instead has its own value class, because each angle must take its shorter
 * way round. The closures and that class hold the component through a Ref and test it at each use,
 * since a tween can outlive the component. Every function then sets the component as the tween's
 * target before returning it.
 */
#include "tween/shortcuts.h"

#include <cmath>
#include <memory>
#include <utility>

#include "engine/object.h"
#include "tween/tween_manager.h"
#include "tween/tweens.h"

namespace tween {

namespace {

// std::round takes halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
engine::Vector3 Rounded(engine::Vector3 v) {
  return {std::round(v.x), std::round(v.y), std::round(v.z)};
}

// Euler angles from where the rotation is to the goal, each axis by its shortest difference.
class ShortestRotation final : public detail::ValueBase {
 public:
  ShortestRotation(engine::Ref<engine::Transform> transform, engine::Vector3 end)
      : transform_(std::move(transform)), end_(end) {}

  // Fixes the start and the per-axis change together, so Apply only has to scale the change. If
  // the transform is gone, start_ keeps its earlier value, which does no harm because Apply then
  // writes nothing.
  void Startup() override {
    if (engine::Transform* transform = transform_.Get()) start_ = transform->LocalEulerAngles();
    // From 350 to 10 degrees the change is 20, not -340.
    change_ = {engine::Mathf::DeltaAngle(start_.x, end_.x), engine::Mathf::DeltaAngle(start_.y, end_.y),
               engine::Mathf::DeltaAngle(start_.z, end_.z)};
  }
  void Apply(float t, int passes) override {
    engine::Transform* transform = transform_.Get();
    if (!transform) return;
    // The end of the first pass writes end_ itself: 350 + 20 would give 370, the same orientation
    // but not the angles asked for. Later passes keep adding whole changes, so passes = 2 and t =
    // 0.5 give 350 + 20 * 2.5 = 400.
    transform->SetLocalEulerAngles(
        t == 1 && passes == 0 ? end_ : start_ + change_ * (static_cast<float>(passes) + t));
  }

 private:
  engine::Ref<engine::Transform> transform_;
  engine::Vector3 end_;
  engine::Vector3 start_;
  engine::Vector3 change_;
};

}  // namespace

Tweener DoLocalMove(engine::Transform& transform, engine::Vector3 to, float duration, bool snapping) {
  // Captured by value in both closures, because they are called after this function has returned
  // and its locals are gone.
  engine::Ref<engine::Transform> ref(&transform);
  Tweener tween =
      Tweens::To<engine::Vector3>([ref] { return ref ? ref->LocalPosition() : engine::Vector3{}; },
                                  [ref, snapping](const engine::Vector3& v) {
                                    // Snapping rounds only what is written to the transform; the
                                    // value the tween passes in stays fractional, so small steps
                                    // are not lost to rounding.
                                    if (engine::Transform* t = ref.Get())
                                      t->SetLocalPosition(snapping ? Rounded(v) : v);
                                  },
                                  to, duration);
  tween.SetTarget(transform);
  return tween;
}

Tweener DoLocalRotate(engine::Transform& transform, engine::Vector3 eulerAngles, float duration) {
  // The duration goes through the check here because this function creates its tween on the
  // manager directly instead of through Tweens::To.
  const float seconds = detail::CheckedSeconds(duration, "tween::DoLocalRotate", "duration");
  detail::Manager& manager = detail::Manager::Current();
  Tweener tween =
      manager.CreateTween<ShortestRotation>(seconds, engine::Ref<engine::Transform>(&transform), eulerAngles);
  tween.SetTarget(transform);
  return tween;
}

Tweener DoScale(engine::Transform& transform, engine::Vector3 to, float duration) {
  engine::Ref<engine::Transform> ref(&transform);
  // With the transform gone the getter answers unit scale, where the move answers a zero vector.
  Tweener tween =
      Tweens::To<engine::Vector3>([ref] { return ref ? ref->LocalScale() : engine::Vector3::One(); },
                                  [ref](const engine::Vector3& v) {
                                    if (engine::Transform* t = ref.Get()) t->SetLocalScale(v);
                                  },
                                  to, duration);
  tween.SetTarget(transform);
  return tween;
}

Tweener DoFade(engine::CanvasGroup& group, float to, float duration) {
  engine::Ref<engine::CanvasGroup> ref(&group);
  Tweener tween = Tweens::To<float>([ref] { return ref ? ref->GetAlpha() : 0.0f; },
                                    [ref](const float& alpha) {
                                      if (engine::CanvasGroup* g = ref.Get()) g->SetAlpha(alpha);
                                    },
                                    to, duration);
  tween.SetTarget(group);
  return tween;
}

Tweener DoFade(engine::Graphic& graphic, float to, float duration) {
  engine::Ref<engine::Graphic> ref(&graphic);
  Tweener tween = Tweens::To<float>([ref] { return ref ? ref->GetColor().a : 0.0f; },
                                    [ref](const float& alpha) {
                                      if (engine::Graphic* g = ref.Get()) {
                                        // The colour is read anew at each step and only its alpha
                                        // replaced, so changes made to red, green and blue while
                                        // the fade runs are kept.
                                        engine::Color color = g->GetColor();
                                        color.a = alpha;
                                        g->SetColor(color);
                                      }
                                    },
                                    to, duration);
  tween.SetTarget(graphic);
  return tween;
}

Tweener DoColor(engine::Graphic& graphic, engine::Color to, float duration) {
  engine::Ref<engine::Graphic> ref(&graphic);
  Tweener tween = Tweens::To<engine::Color>([ref] { return ref ? ref->GetColor() : engine::Color{}; },
                                            [ref](const engine::Color& color) {
                                              // Writes all four channels, alpha included, so a
                                              // DoFade running on the same graphic would write the
                                              // same alpha.
                                              if (engine::Graphic* g = ref.Get()) g->SetColor(color);
                                            },
                                            to, duration);
  tween.SetTarget(graphic);
  return tween;
}

Tweener DoText(engine::Text& text, std::string to, float duration, bool richText, ScrambleMode scramble,
               const std::string& scrambleChars) {
  engine::Ref<engine::Text> ref(&text);
  Tweener tween = Tweens::To([ref] { return ref ? ref->GetText() : std::string(); },
                             [ref](const std::string& shown) {
                               if (engine::Text* t = ref.Get()) t->SetText(shown);
                             },
                             std::move(to), duration);
  // The options are set on the tween already created, and the target is chained onto the same
  // call.
  tween.SetTextOptions(richText, scramble, scrambleChars).SetTarget(text);
  return tween;
}

}  // namespace tween
