/*
 * Plays a staggered entrance for the first child of each row. Enabling starts a DoPlay routine,
 * which collects the eligible items in cache, puts them all at the start pose and then releases
 * them one by one through MoveY. The routine ids in runs_ and the items in cache are what
 * KillTeXiao needs to end everything on disabling or destruction.
 */
#include "presentation/camera/ren_lang_te_xiao.h"

#include <algorithm>
#include <array>
#include <limits>

#include "engine/scene_object.h"
#include "engine/ui/scroll_rect.h"
#include "engine/world.h"
#include "tween/shortcuts.h"
#include "tween/tweens.h"

namespace {

// The rectangle in its own local space: sizeDelta around the pivot.
engine::Rect LocalRect(const engine::RectTransform& rect) {
  // A size of 200 by 100 with pivot (0.5, 0.5) gives x -100, y -50, width 200, height 100.
  const engine::Vector2 size = rect.SizeDelta();
  const engine::Vector2 pivot = rect.Pivot();
  return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

}  // namespace

RenLangTeXiao::~RenLangTeXiao() = default;

// Rises fast and settles flat: halfway through the time the value is already 0.625.
engine::AnimationCurve RenLangTeXiao::BuiltInCurve() {
  return engine::AnimationCurve{{0, 0, 0, 1}, {1, 1, 0, 0}};
}

void RenLangTeXiao::Awake() {
  DoInit();
}

void RenLangTeXiao::OnEnable() {
  StartDoPlay();
}

void RenLangTeXiao::OnDisable() {
  KillTeXiao();
}

// Harmless after OnDisable: runs_ is empty by then, and the items are merely completed and shown
// again.
void RenLangTeXiao::OnDestroy() {
  KillTeXiao();
}

// Runs once, so later changes to QuXian or rowDuration have no effect unless isInit is reset.
// DoPlay calls it too, in case a run starts before Awake.
void RenLangTeXiao::DoInit() {
  if (isInit) return;
  if (!parent) parent = &GetTransform();
  if (!QuXian) animationCurve = BuiltInCurve();
  yieldInstruction = engine::Wait{rowDuration};
  isInit = true;
}

void RenLangTeXiao::StartDoPlay() {
  // Drops the ids of finished runs, so that the list does not grow with every replay.
  std::erase_if(runs_,
                [this](engine::RoutineId id) { return !GetSceneObject().GetWorld().IsRoutineAlive(id); });
  runs_.push_back(StartRoutine(DoPlay()));
}

void RenLangTeXiao::DoPlayGogo() {
  StartDoPlay();
}

engine::Task<void> RenLangTeXiao::DoPlay() {
  DoInit();
  cache.clear();

  const engine::RectTransform* viewport = nullptr;
  if (scrollViewVisibilityCheck) {
    if (const auto* scroll = GetSceneObject().GetComponentInParent<engine::ScrollRect>()) {
      // A scroll view without a viewport of its own is tested by its own rectangle. With no scroll
      // view found, viewport stays null and every row passes.
      viewport = scroll->viewport ? scroll->viewport.Get() : scroll->GetComponent<engine::RectTransform>();
    }
  }
  if (engine::Transform* rows = parent.Get()) {
    for (int i = 0; i < rows->ChildCount(); ++i) {
      engine::Transform& row = rows->GetChild(i);
      const auto* rowRect = row.GetComponent<engine::RectTransform>();
      // Rows that cannot be tested count as visible.
      if (viewport != nullptr && rowRect != nullptr &&
          !GetRectInViewportSpace(*rowRect, *viewport).Overlaps(LocalRect(*viewport)))
        continue;
      if (row.ChildCount() == 0) continue;
      engine::Transform& item = row.GetChild(0);
      // Looks at the item's own active flag, not at whether its parents are active.
      if (!includeinactive && !item.GetSceneObject().ActiveSelf()) continue;
      cache.emplace_back(&item);
      // All items take the start pose in this loop, before the first one moves, so that none shows
      // at its resting place ahead of its turn.
      SetPos(item);
    }
  }

  // A copy: the cache is made anew by a later run.
  const std::vector<engine::Ref<engine::Transform>> items = cache;
  for (std::size_t i = 0; i < items.size(); ++i) {
    engine::Transform* item = items[i].Get();
    // An item may be destroyed during the waits; it is passed over without a pause.
    if (item == nullptr) continue;
    // Only the last item carries the finish callback. With the default 0.02 second pause and 0.25
    // second tweens, neighbouring items overlap in motion.
    MoveY(*item, i + 1 == items.size());
    co_await yieldInstruction;
  }
}

void RenLangTeXiao::SetPos(engine::Transform& target) {
  if (StarHide) target.GetSceneObject().SetActive(false);
  target.SetLocalPosition(Posvector);
  target.SetLocalEulerAngles(Rotvector);
  target.SetLocalScale(Scalvector);
}

// Takes the smallest upright box around the four transformed corners, so a rotated or scaled child
// yields its bounding box, which can be larger than the child itself.
engine::Rect RenLangTeXiao::GetRectInViewportSpace(const engine::RectTransform& child,
                                                   const engine::RectTransform& viewport) {
  const engine::Rect local = LocalRect(child);
  const std::array<engine::Vector3, 4> corners{
      engine::Vector3{local.XMin(), local.YMin()}, engine::Vector3{local.XMin(), local.YMax()},
      engine::Vector3{local.XMax(), local.YMax()}, engine::Vector3{local.XMax(), local.YMin()}};
  // Infinite starting bounds let the first corner set all four limits.
  float minX = std::numeric_limits<float>::infinity(), minY = minX;
  float maxX = -std::numeric_limits<float>::infinity(), maxY = maxX;
  for (const engine::Vector3& corner : corners) {
    const engine::Vector3 world = child.GetTransform().TransformPoint(corner);
    const engine::Vector3 inViewport = viewport.GetTransform().InverseTransformPoint(world);
    minX = std::min(minX, inViewport.x);
    minY = std::min(minY, inViewport.y);
    maxX = std::max(maxX, inViewport.x);
    maxY = std::max(maxY, inViewport.y);
  }
  return {minX, minY, maxX - minX, maxY - minY};
}

void RenLangTeXiao::MoveY(engine::Transform& target, bool needAddFinishCallback) {
  if (StarHide) target.GetSceneObject().SetActive(true);
  tween::DoLocalMove(target, {0, 0, 0}, Poduration, false).SetEase(animationCurve);
  tween::DoLocalRotate(target, {0, 0, 0}, Rotduration).SetEase(animationCurve);
  // The scale tween alone decides when the run counts as finished, even if Poduration or
  // Rotduration is longer.
  tween::Tween scale = tween::DoScale(target, {1, 1, 1}, Sacleduration);
  scale.SetEase(animationCurve);
  if (needAddFinishCallback) {
    // A Ref instead of this, because the effect may be gone when the tween completes.
    const engine::Ref<RenLangTeXiao> self(this);
    scale.OnComplete([self] {
      RenLangTeXiao* effect = self.Get();
      if (effect == nullptr) return;
      // A copy, so that a callback that sets the field anew runs to its end; the field is cleared after it
      // all the same.
      const std::function<void()> callback = effect->OnFinishCallback;
      if (callback) callback();
      // Looked up again, since the callback itself may have destroyed the effect.
      if (RenLangTeXiao* still = self.Get()) still->OnFinishCallback = nullptr;
    });
  }
}

void RenLangTeXiao::KillTeXiao() {
  // Routines stop before the tweens are completed, so no run can start another item afterwards.
  for (engine::RoutineId id : runs_) StopRoutine(id);
  runs_.clear();
  for (const engine::Ref<engine::Transform>& ref : cache) {
    engine::Transform* item = ref.Get();
    if (item == nullptr) continue;
    tween::Tweens::Kill(*item, true);
    // Items still waiting for their turn were hidden by SetPos and would otherwise stay so.
    if (StarHide) item->GetSceneObject().SetActive(true);
  }
}
