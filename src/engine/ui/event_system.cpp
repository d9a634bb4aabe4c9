/*
 * Turns pointer and navigation input into calls of handler interfaces on scene objects. A pointer
 * event first goes through Track, which updates the pointer's stored record and raycasts, and then
 * through the hover, press, drag or release steps. That record lives on between events and carries
 * what the press found to the drag and the click. Navigation events use a fresh record and go to
 * the selected object. Handlers can change the scene while an event is under way, so objects
 * needed after a handler call are held as Ref and looked up again.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/time.h"
#include "engine/transform.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/execute_events.h"
#include "engine/ui/graphic.h"
#include "engine/ui/raycast_filter.h"
#include "engine/ui/rect_transform.h"
#include "engine/uncaught_error.h"
#include "engine/world.h"

namespace engine {

namespace {

// Presses on one element closer together than this count as one series of clicks.
constexpr float kMultiClickSeconds = 0.3f;

bool IsRaycastTarget(const SceneObject& object) {
  // Hits calls Contains on the RectTransform without a null check and relies on this test.
  if (object.GetComponent<RectTransform>() == nullptr) return false;
  for (Graphic* graphic : object.GetComponents<Graphic>()) {
    if (graphic->IsRaycastTarget() && graphic->IsActiveAndEnabled()) return true;
  }
  return false;
}

// Every filter on the object and its ancestors lets the point through. One that throws is reported and
// counts as a no: the point passes through to the elements below.
bool PassesFilters(SceneObject& object, Vector2 point) {
  for (SceneObject* at = &object; at != nullptr; at = ExecuteEvents::detail::ParentOf(*at)) {
    for (Component* component : at->GetComponents<Component>()) {
      auto* filter = dynamic_cast<ICanvasRaycastFilter*>(component);
      if (filter == nullptr || !ExecuteEvents::detail::ShouldSendTo(*component)) continue;
      // The filter may destroy its own component before it throws; then there is none left to name
      // in the report.
      Ref<Component> kept(component);
      try {
        if (!filter->IsRaycastLocationValid(point, nullptr)) return false;
      } catch (...) {
        if (Component* alive = kept.Get()) {
          ExecuteEvents::detail::ReportHandlerError("IsRaycastLocationValid", *alive,
                                                    std::current_exception());
        }
        return false;
      }
      // The filter may have destroyed the object being tested, which then is no hit.
      if (!object.IsAlive()) return false;
    }
  }
  return true;
}

// The raycast targets in drawing order: depth first from the roots, parents before their children.
void CollectTargets(SceneObject& object, std::vector<SceneObject*>& out) {
  // An inactive object takes its whole subtree out of the search.
  if (!object.ActiveInHierarchy()) return;
  // Added before its children: a root with children A and B, where A has a child C, gives root, A,
  // C, B. Hits reads the list backwards, so what is drawn last is tried first.
  if (IsRaycastTarget(object)) out.push_back(&object);
  Transform& transform = object.GetTransform();
  for (int i = 0; i < transform.ChildCount(); ++i)
    CollectTargets(transform.GetChild(i).GetSceneObject(), out);
}

// The lowest object that is `a` or above it and `b` or above it.
SceneObject* CommonRoot(SceneObject* a, SceneObject* b) {
  if (a == nullptr || b == nullptr) return nullptr;
  // Walks up from a until b is at or below the object reached. For two children of one panel that
  // is the panel; for objects in separate trees it is nullptr.
  for (SceneObject* x = a; x != nullptr; x = ExecuteEvents::detail::ParentOf(*x)) {
    if (b->GetTransform().IsChildOf(x->GetTransform())) return x;
  }
  return nullptr;
}

}  // namespace

EventSystem::EventSystem(World& world) : WorldService(world) {
  // Where an event system component's Update would run.
  AddFrameHook(FramePhase::AfterUpdate, [this] { UpdateSelected(); });
}

EventSystem& EventSystem::Current() {
  return Of(World::Current());
}

// Filters are Lua functions too, which may change the scene: each candidate is checked as it comes.
std::vector<SceneObject*> EventSystem::Hits(Vector2 screenPosition, bool firstOnly) const {
  std::vector<SceneObject*> targets;
  for (SceneObject* root : GetWorld().RootObjects()) CollectTargets(*root, targets);
  // Candidates are picked before any filter runs, since a filter may change the tree that
  // CollectTargets walks.
  std::vector<Ref<SceneObject>> candidates;
  for (auto it = targets.rbegin(); it != targets.rend(); ++it) {
    if ((*it)->GetComponent<RectTransform>()->Contains(screenPosition)) candidates.emplace_back(*it);
  }
  std::vector<SceneObject*> hits;
  for (const Ref<SceneObject>& candidate : candidates) {
    SceneObject* object = candidate.Get();
    if (object == nullptr || !PassesFilters(*object, screenPosition)) continue;
    hits.push_back(object);
    // A single raycast stops here, so the filters of elements further back are not called.
    if (firstOnly) break;
  }
  // The filter of a later candidate may have destroyed an earlier hit.
  std::erase_if(hits, [](SceneObject* object) { return !object->IsAlive(); });
  return hits;
}

std::vector<SceneObject*> EventSystem::RaycastAll(Vector2 screenPosition) const {
  return Hits(screenPosition, false);
}

SceneObject* EventSystem::Raycast(Vector2 screenPosition) const {
  std::vector<SceneObject*> hits = Hits(screenPosition, true);
  return hits.empty() ? nullptr : hits.front();
}

template <class D>
void EventSystem::Prepare(D& data) const {
  // Pointer records are reused, so a flag set by a handler of the event before has to be cleared.
  data.used = false;
  data.selectedObject = selected_;
}

const PointerEventData* EventSystem::Pointer(int pointerId) const {
  auto found = pointers_.find(pointerId);
  return found == pointers_.end() ? nullptr : &found->second;
}

bool EventSystem::IsPointerDown(int pointerId) const {
  auto found = down_.find(pointerId);
  return found != down_.end() && found->second;
}

// The pointer's record, moved to `position`, and the element under it.
PointerEventData& EventSystem::Track(int pointerId, Vector2 position, SceneObject*& over) {
  // An existing record keeps its press and drag state. A pointer seen for the first time has no
  // earlier position, so its delta is zero; one going from (10, 10) to (13, 14) gets (3, 4).
  auto [it, created] = pointers_.try_emplace(pointerId);
  PointerEventData& data = it->second;
  data.pointerId = pointerId;
  data.delta = created ? Vector2{} : position - data.position;
  data.position = position;
  data.scrollDelta = {};
  Prepare(data);
  over = Raycast(position);
  data.pointerCurrentRaycast = RaycastResult{Ref<SceneObject>(over), position};
  return data;
}

// Sends exits and enters only for the part of the tree that differs. Going from one child of a
// panel to another, the first child gets an exit, the second an enter, and the panel neither. If
// the old element is gone, everything still in hovered gets an exit and the whole chain of the new
// one is entered.
void EventSystem::HandlePointerExitAndEnter(PointerEventData& data, SceneObject* newEnter) {
  // Gone, or from nothing: every element it hovered is left.
  if (newEnter == nullptr || data.pointerEnter.Get() == nullptr) {
    // Moved out first, so the loop runs over a list that handlers can't reach through the record.
    std::vector<Ref<SceneObject>> hovered = std::move(data.hovered);
    data.hovered.clear();
    for (const Ref<SceneObject>& object : hovered) {
      ExecuteEvents::Execute(object.Get(), data, &IPointerExitHandler::OnPointerExit);
    }
    if (newEnter == nullptr) {
      data.pointerEnter = nullptr;
      return;
    }
  }
  if (data.pointerEnter.Get() == newEnter) return;
  SceneObject* common = CommonRoot(data.pointerEnter.Get(), newEnter);
  // Left up to, not including, the element both are below; entered from there down to the new one.
  if (SceneObject* old = data.pointerEnter.Get()) {
    // The chain is collected before a handler runs, because a handler that reparents or destroys
    // an object would alter the walk up.
    std::vector<Ref<SceneObject>> left;
    for (SceneObject* at = old; at != nullptr && at != common; at = ExecuteEvents::detail::ParentOf(*at)) {
      left.emplace_back(at);
    }
    for (const Ref<SceneObject>& object : left) {
      ExecuteEvents::Execute(object.Get(), data, &IPointerExitHandler::OnPointerExit);
      std::erase(data.hovered, object);
    }
  }
  // Set before the enter handlers run, so they find the new element in the record.
  data.pointerEnter = newEnter;
  std::vector<Ref<SceneObject>> entered;
  // This walk goes up, so the new element gets its enter before its ancestors do.
  for (SceneObject* at = newEnter; at != nullptr && at != common; at = ExecuteEvents::detail::ParentOf(*at)) {
    entered.emplace_back(at);
  }
  for (const Ref<SceneObject>& object : entered) {
    ExecuteEvents::Execute(object.Get(), data, &IPointerEnterHandler::OnPointerEnter);
    data.hovered.push_back(object);
  }
}

// Clears the selection when the press lands on something whose select handler is not the selected
// object. It never selects the new object; with nothing selected and no select handler found,
// nothing happens.
void EventSystem::DeselectIfSelectionChanged(SceneObject* over) {
  SceneObject* selectable = ExecuteEvents::GetEventHandler<ISelectHandler>(over);
  if (selectable != selected_.Get()) SetSelectedGameObject(nullptr);
}

// Expects a record fresh from Track, whose position and raycast it keeps as those of the press.
// The targets for click and drag are chosen here and stay fixed until the release.
void EventSystem::Press(PointerEventData& data, SceneObject* over) {
  // The deselect, enter and pointer-down handlers below may each destroy the element hit, so it is
  // looked up again for every step.
  Ref<SceneObject> hit(over);
  data.eligibleForClick = true;
  data.delta = {};
  data.dragging = false;
  data.useDragThreshold = true;
  data.pressPosition = data.position;
  data.pointerPressRaycast = data.pointerCurrentRaycast;
  down_[data.pointerId] = true;

  DeselectIfSelectionChanged(hit.Get());
  if (data.pointerEnter.Get() != hit.Get()) HandlePointerExitAndEnter(data, hit.Get());

  SceneObject* pressed =
      ExecuteEvents::ExecuteHierarchy(hit.Get(), data, &IPointerDownHandler::OnPointerDown);
  SceneObject* click = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit.Get());
  // An element that handles only clicks still counts as pressed, which lets its repeated clicks be
  // counted.
  if (pressed == nullptr) pressed = click;
  // Unscaled, because at time scale zero the scaled clock stands still and presses far apart would
  // look simultaneous.
  const auto now = static_cast<float>(GetWorld().Time().UnscaledTime());
  // Release moved the element pressed before into lastPress. Presses on it at 1.0, 1.2 and 1.6
  // seconds count 1, 2 and 1, as the last gap of 0.4 is too long. The count is set after the
  // pointer-down handlers ran, so they still see the old one.
  if (pressed != nullptr && pressed == data.lastPress.Get()) {
    data.clickCount = now - data.clickTime < kMultiClickSeconds ? data.clickCount + 1 : 1;
  } else {
    data.clickCount = 1;
  }
  data.clickTime = now;
  data.SetPointerPress(pressed);
  data.rawPointerPress = hit;
  data.pointerClick = click;
  data.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(hit.Get());
  if (data.pointerDrag.Get() != nullptr) {
    ExecuteEvents::Execute(data.pointerDrag.Get(), data,
                           &IInitializePotentialDragHandler::OnInitializePotentialDrag);
  }
}

void EventSystem::Drag(PointerEventData& data) {
  // Without a drag target from the press, or without movement, there is nothing to drag.
  if (!data.IsPointerMoving() || data.pointerDrag.Get() == nullptr) return;
  const float threshold = drag_threshold_;
  // Measured from the point of the press, so slow movement adds up. With a threshold of 10, a move
  // by (6, 8) just starts the drag: 36 + 64 = 100. Once dragging, the distance no longer matters,
  // even back at the start.
  if (!data.dragging && (!data.useDragThreshold ||
                         (data.pressPosition - data.position).SqrMagnitude() >= threshold * threshold)) {
    ExecuteEvents::Execute(data.pointerDrag.Get(), data, &IBeginDragHandler::OnBeginDrag);
    data.dragging = true;
  }
  if (!data.dragging) return;
  // A drag takes the pointer over: the element that took the press is released without a click.
  if (data.pointerPress != data.pointerDrag) {
    ExecuteEvents::Execute(data.pointerPress.Get(), data, &IPointerUpHandler::OnPointerUp);
    data.eligibleForClick = false;
    // Cleared so that Release doesn't send this element a second pointer-up. An element that took
    // both press and drag skips this block and can still be clicked.
    data.SetPointerPress(nullptr);
    data.rawPointerPress = nullptr;
  }
  ExecuteEvents::Execute(data.pointerDrag.Get(), data, &IDragHandler::OnDrag);
}

// Handlers run in a fixed order: pointer-up, click, drop, end of drag, exit. Each relies on fields
// that are cleared only after its turn.
void EventSystem::Release(PointerEventData& data, SceneObject* over) {
  Ref<SceneObject> hit(over);
  down_[data.pointerId] = false;
  ExecuteEvents::Execute(data.pointerPress.Get(), data, &IPointerUpHandler::OnPointerUp);
  // The click needs the same taker at press and release, so the elements that handle it are
  // compared and not the ones hit.
  SceneObject* click = ExecuteEvents::GetEventHandler<IPointerClickHandler>(hit.Get());
  // An element that took both the press and the drag gets its click after the drag, and the element
  // released over its drop.
  if (data.pointerClick.Get() != nullptr && data.pointerClick.Get() == click && data.eligibleForClick) {
    ExecuteEvents::Execute(data.pointerClick.Get(), data, &IPointerClickHandler::OnPointerClick);
  }
  if (data.pointerDrag.Get() != nullptr && data.dragging) {
    ExecuteEvents::ExecuteHierarchy(hit.Get(), data, &IDropHandler::OnDrop);
  }
  data.eligibleForClick = false;
  // This also moves the pressed element into lastPress, which the next Press needs to count
  // clicks.
  data.SetPointerPress(nullptr);
  data.rawPointerPress = nullptr;
  data.pointerClick = nullptr;
  if (data.pointerDrag.Get() != nullptr && data.dragging) {
    ExecuteEvents::Execute(data.pointerDrag.Get(), data, &IEndDragHandler::OnEndDrag);
  }
  // Reset only now, so the end-drag handler still finds the drag in the record.
  data.dragging = false;
  data.pointerDrag = nullptr;
  // A finger that leaves the glass leaves the element too.
  HandlePointerExitAndEnter(data, nullptr);
}

void EventSystem::PointerDown(int pointerId, Vector2 position) {
  // A second down without an up first ends the old press at its last position, so that press gets
  // its pointer-up and any drag its end.
  if (IsPointerDown(pointerId)) PointerUp(pointerId, pointers_.at(pointerId).position);
  SceneObject* over = nullptr;
  PointerEventData& data = Track(pointerId, position, over);
  Press(data, over);
}

// Hover comes first, so drag handlers see the element now under the pointer. A pointer that isn't
// down only hovers.
void EventSystem::Moved(PointerEventData& data, SceneObject* over) {
  HandlePointerExitAndEnter(data, over);
  if (IsPointerDown(data.pointerId)) Drag(data);
}

void EventSystem::PointerMove(int pointerId, Vector2 position) {
  SceneObject* over = nullptr;
  PointerEventData& data = Track(pointerId, position, over);
  Moved(data, over);
}

void EventSystem::PointerUp(int pointerId, Vector2 position) {
  if (!IsPointerDown(pointerId)) {
    Log::Warning("[engine] EventSystem::PointerUp: pointer " + std::to_string(pointerId) + " is not down");
    return;
  }
  // One raycast serves the move to the point and the release there; the handlers of the move may
  // destroy the element hit.
  SceneObject* over = nullptr;
  PointerEventData& data = Track(pointerId, position, over);
  Ref<SceneObject> hit(over);
  Moved(data, over);
  // The release is an event of its own, after the move: the pointer has not moved since.
  data.delta = {};
  // The move's handlers may have used the event or changed the selection, so both fields are set
  // afresh.
  Prepare(data);
  Release(data, hit.Get());
}

void EventSystem::Tap(Vector2 position, int pointerId) {
  PointerDown(pointerId, position);
  // The same point again gives a zero delta, so Drag returns at once and a tap can't turn into a
  // drag.
  PointerUp(pointerId, position);
}

void EventSystem::Scroll(Vector2 position, Vector2 scrollDelta, int pointerId) {
  SceneObject* over = nullptr;
  PointerEventData& data = Track(pointerId, position, over);
  HandlePointerExitAndEnter(data, over);
  // A zero scroll still updates the hover but sends no scroll event.
  if (scrollDelta.SqrMagnitude() == 0) return;
  // Set after Track, which clears it. The element is read from the record's Ref below, since an
  // enter handler may have destroyed it.
  data.scrollDelta = scrollDelta;
  SceneObject* scrollable =
      ExecuteEvents::GetEventHandler<IScrollHandler>(data.pointerCurrentRaycast.gameObject.Get());
  ExecuteEvents::ExecuteHierarchy(scrollable, data, &IScrollHandler::OnScroll);
}

void EventSystem::Submit() {
  BaseEventData data;
  Prepare(data);
  ExecuteEvents::Execute(selected_.Get(), data, &ISubmitHandler::OnSubmit);
}

void EventSystem::Cancel() {
  BaseEventData data;
  Prepare(data);
  ExecuteEvents::Execute(selected_.Get(), data, &ICancelHandler::OnCancel);
}

// Only tells the selected object of the direction; choosing a new selection is left to its
// handler. None is sent too, with moveVector at its default.
void EventSystem::Move(MoveDirection direction) {
  AxisEventData data;
  Prepare(data);
  data.moveDir = direction;
  switch (direction) {
    case MoveDirection::Left:
      data.moveVector = {-1, 0};
      break;
    case MoveDirection::Right:
      data.moveVector = {1, 0};
      break;
    case MoveDirection::Up:
      data.moveVector = {0, 1};
      break;
    case MoveDirection::Down:
      data.moveVector = {0, -1};
      break;
    case MoveDirection::None:
      break;
  }
  ExecuteEvents::Execute(selected_.Get(), data, &IMoveHandler::OnMove);
}

void EventSystem::SetSelectedGameObject(SceneObject* selected) {
  // A select or deselect handler that selects again would recurse without end.
  if (selecting_) {
    Log::Error("[engine] EventSystem::SetSelectedGameObject: called from a select or deselect handler");
    return;
  }
  if (selected == selected_.Get()) return;
  selecting_ = true;
  // The destructor clears the flag on every way out, an exception included; left set, it would
  // block all later selections.
  struct EndSelecting {
    bool& flag;
    ~EndSelecting() { flag = false; }
  } end{selecting_};
  BaseEventData data;
  Prepare(data);
  ExecuteEvents::Execute(selected_.Get(), data, &IDeselectHandler::OnDeselect);
  selected_ = selected;
  // Prepared a second time because selected_ has changed: the deselect handler saw the old
  // selection in the record, the select handler sees the new one.
  Prepare(data);
  ExecuteEvents::Execute(selected_.Get(), data, &ISelectHandler::OnSelect);
}

// Runs from the frame hook set in the constructor and lets the selected object act without new
// input.
void EventSystem::UpdateSelected() {
  if (selected_.Get() == nullptr) return;
  BaseEventData data;
  Prepare(data);
  ExecuteEvents::Execute(selected_.Get(), data, &IUpdateSelectedHandler::OnUpdateSelected);
}

}  // namespace engine
