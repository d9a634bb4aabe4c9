// RenLangTeXiao: a wave of items flying in, the first child of each row under a container, one row after
// another with a short pause, optionally only the rows visible in the enclosing scroll view.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/animation_curve.h"
#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/task.h"
#include "engine/transform.h"
#include "engine/ui/rect_transform.h"

class RenLangTeXiao : public engine::Behaviour {
 public:
  // The container whose children are the rows; the own transform when empty at initialisation.
  engine::Ref<engine::Transform> parent;
  // Where each item starts: local position, local Euler angles and local scale, and how long each of the
  // three tweens back to rest takes.
  engine::Vector3 Posvector{0, 0, 0};
  float Poduration = 0.25f;
  engine::Vector3 Rotvector{0, 0, 0};
  float Rotduration = 0.25f;
  engine::Vector3 Scalvector{1, 1, 1};
  float Sacleduration = 0.25f;
  // Seconds between two items.
  float rowDuration = 0.02f;
  // Also animate items that are inactive themselves.
  bool includeinactive = false;
  // Use animationCurve; when false the built-in ease-out replaces it at initialisation.
  bool QuXian = false;
  engine::AnimationCurve animationCurve;
  // Hide each item until its turn.
  bool StarHide = true;
  // Stored with the effect, which does not read them.
  bool AudioOrNot = false;
  std::string NameOfVideo = "KejiTaskIn";
  float VideoYinLiang = 1.0f;
  // Called once, when the last item finishes scaling, and then cleared.
  std::function<void()> OnFinishCallback;
  // Animate only the rows that overlap the enclosing scroll view's viewport.
  bool scrollViewVisibilityCheck = false;
  // The items of the current run.
  std::vector<engine::Ref<engine::Transform>> cache;
  engine::Wait yieldInstruction{0.02};
  bool isInit = false;

  ~RenLangTeXiao() override;

  // The built-in ease-out: keys (0, 0, in 0, out 1) and (1, 1, in 0, out 0), -t^3 + t^2 + t.
  static engine::AnimationCurve BuiltInCurve();

  // Once: the container, the curve and the wait between items.
  void DoInit();
  // The run: gathers the items, puts each at its start pose, then moves them in one after another.
  engine::Task<void> DoPlay();
  // The start pose, hidden first when StarHide.
  void SetPos(engine::Transform& target);
  // The child's rectangle in the viewport's local space: from its four world corners.
  static engine::Rect GetRectInViewportSpace(const engine::RectTransform& child,
                                             const engine::RectTransform& viewport);
  // Shows the target and tweens it to rest; with needAddFinishCallback, the end of its scale tween calls
  // OnFinishCallback.
  void MoveY(engine::Transform& target, bool needAddFinishCallback);
  // Starts another run; one running goes on.
  void DoPlayGogo();
  void DoPlayEnd() { KillTeXiao(); }
  // Stops every run and completes the tweens of the items, which land at rest (and are shown).
  void KillTeXiao();

 protected:
  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  void StartDoPlay();
  std::vector<engine::RoutineId> runs_;  // "DoPlay" routines, stopped together
};
