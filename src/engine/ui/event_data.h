// The records of the UI event system: the basic event, the pointer event and the navigation event.
#pragma once

#include <vector>

#include "engine/math.h"
#include "engine/object.h"

namespace engine {

class SceneObject;

// What every UI event carries.
class BaseEventData {
 public:
  virtual ~BaseEventData() = default;

  // A handler says it dealt with the event; the event system only passes the flag on.
  void Use() { used = true; }

  bool used = false;
  // The event system's selection when the event was made.
  Ref<SceneObject> selectedObject;
};

// What a raycast hit: the UI element and the screen point.
struct RaycastResult {
  Ref<SceneObject> gameObject;
  Vector2 screenPosition;

  bool IsValid() const { return gameObject != nullptr; }
};

enum class InputButton { Left, Right, Middle };

// One pointer (a finger, or the mouse) from the event system's point of view. Screen points are in
// pixels, with the origin at the bottom left.
class PointerEventData : public BaseEventData {
 public:
  int pointerId = 0;
  Vector2 position;
  // Since the pointer's previous event; zero on a press.
  Vector2 delta;
  Vector2 pressPosition;
  Vector2 scrollDelta;
  InputButton button = InputButton::Left;
  // The unscaled time of the last press, and the presses in a row on the same element, each within
  // 0.3 seconds of the one before.
  float clickTime = 0;
  int clickCount = 0;
  // Pressed and released on the same element without dragging in between.
  bool eligibleForClick = false;
  bool dragging = false;
  bool useDragThreshold = true;
  // The element under the pointer that got the enter event, and the elements that got one, from it up.
  Ref<SceneObject> pointerEnter;
  std::vector<Ref<SceneObject>> hovered;
  // The element that took the press, the element the press hit, and the one pressed before.
  Ref<SceneObject> pointerPress;
  Ref<SceneObject> rawPointerPress;
  Ref<SceneObject> lastPress;
  // The element that takes the click of this press, and the one a drag moves.
  Ref<SceneObject> pointerClick;
  Ref<SceneObject> pointerDrag;
  RaycastResult pointerCurrentRaycast;
  RaycastResult pointerPressRaycast;

  bool IsPointerMoving() const { return delta.SqrMagnitude() > 0; }
  bool IsScrolling() const { return scrollDelta.SqrMagnitude() > 0; }
  // Sets pointerPress, keeping the one before as lastPress when it changes.
  void SetPointerPress(SceneObject* pressed);
};

enum class MoveDirection { Left, Up, Right, Down, None };

// A navigation event: a move of the selection in a direction.
class AxisEventData : public BaseEventData {
 public:
  Vector2 moveVector;
  MoveDirection moveDir = MoveDirection::None;
};

}  // namespace engine
