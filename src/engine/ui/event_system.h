// engine::EventSystem: the UI event system of a world. It finds the UI element under a screen point and
// turns pointer, scroll and key input into the events of event_handlers.h.
#pragma once

#include <map>
#include <vector>

#include "engine/object.h"
#include "engine/ui/event_data.h"
#include "engine/world_service.h"

namespace engine {

class SceneObject;

// A world service (World::Service<EventSystem>(), or EventSystem::Of). Input comes from whoever drives
// the world, the runner or a test, one call per change, and each call dispatches its events at once:
//
//   auto& events = engine::EventSystem::Of(world);
//   events.PointerDown(0, {120, 340});   // a finger goes down
//   events.PointerMove(0, {160, 340});   // and moves: past the drag threshold it drags
//   events.PointerUp(0, {160, 340});     // and comes up: a click, or a drop and the end of the drag
//   events.Tap({120, 340});              // down and up at one place
//
// The hit is the topmost element under the point: an active object with a RectTransform and an
// enabled Graphic that is a raycast target, drawn after (so above) the others, that every raycast
// filter on it and its ancestors lets through. Events go to the hit object's handlers, or to its nearest
// ancestor's, as ExecuteEvents describes; the selection gets the key events, and an UpdateSelected
// event every frame after the updates. Pointers keep their records between presses, so presses in a row
// on one element count up clickCount.
class EventSystem : public WorldService {
 public:
  explicit EventSystem(World& world);

  static EventSystem& Of(World& world) { return world.Service<EventSystem>(); }
  // The event system of the current world.
  static EventSystem& Current();

  // The elements under a screen point whose raycast filters let it through, topmost first.
  std::vector<SceneObject*> RaycastAll(Vector2 screenPosition) const;
  SceneObject* Raycast(Vector2 screenPosition) const;

  // A pointer goes down at a point: enter and exit as it moves there, press, and the start of a
  // possible drag. A pointer that is already down is released first.
  void PointerDown(int pointerId, Vector2 position);
  // A pointer moves: enter and exit, and, while it is down, the drag once it has moved further than
  // the drag threshold from where it went down. A pointer that is not down hovers.
  void PointerMove(int pointerId, Vector2 position);
  // A pointer moves to a point and comes up there: release, then the click when it came up on the
  // element that took the press without a drag, or the drop and the end of the drag, then exit.
  void PointerUp(int pointerId, Vector2 position);
  void Tap(Vector2 position, int pointerId = 0);
  // The scroll wheel or a scroll gesture at a point.
  void Scroll(Vector2 position, Vector2 scrollDelta, int pointerId = -1);
  // Keys: to the selected object.
  void Submit();
  void Cancel();
  void Move(MoveDirection direction);

  SceneObject* CurrentSelectedGameObject() const { return selected_.Get(); }
  // Deselects the old selection, then selects the new one; nothing when it is the same.
  void SetSelectedGameObject(SceneObject* selected);

  // Pixels a pressed pointer moves before it drags (10 by default).
  float PixelDragThreshold() const { return drag_threshold_; }
  void SetPixelDragThreshold(float pixels) { drag_threshold_ = pixels < 0 ? 0 : pixels; }

  // The record of a pointer that has been seen, or null.
  const PointerEventData* Pointer(int pointerId) const;
  bool IsPointerDown(int pointerId) const;

 private:
  std::vector<SceneObject*> Hits(Vector2 screenPosition, bool firstOnly) const;
  PointerEventData& Track(int pointerId, Vector2 position, SceneObject*& over);
  void HandlePointerExitAndEnter(PointerEventData& data, SceneObject* newEnter);
  // Enter and exit at the pointer's new place, and the drag while it is down.
  void Moved(PointerEventData& data, SceneObject* over);
  void Press(PointerEventData& data, SceneObject* over);
  void Release(PointerEventData& data, SceneObject* over);
  void Drag(PointerEventData& data);
  void DeselectIfSelectionChanged(SceneObject* over);
  void UpdateSelected();
  template <class D>
  void Prepare(D& data) const;

  std::map<int, PointerEventData> pointers_;
  std::map<int, bool> down_;
  Ref<SceneObject> selected_;
  bool selecting_ = false;
  float drag_threshold_ = 10;
};

}  // namespace engine
