// The seventeen single-event components that hand one UI event each to a Lua function.
#pragma once

#include <functional>

#include "engine/component.h"
#include "engine/ui/event_data.h"
#include "engine/ui/event_handlers.h"

// Lua adds one to a scene object and sets its OnLua... field; the event's record reaches the function
// when the field is set. The fields are kept until the component is destroyed, which clears them.
class LuaEventHandler : public engine::Behaviour {
 public:
  // Empties the component's one callable, after which its event is dropped. An override must bear
  // being called twice, since Lua may call it and OnDestroy then calls it again.
  virtual void ClearLuaEvent() = 0;

 protected:
  // OnDestroy is an ordinary virtual call on a whole object, so this reaches the derived override;
  // from this class's destructor the derived part, and its callable, would already be gone. A
  // handler that overrides OnDestroy has to call this one or clear its field itself.
  void OnDestroy() override { ClearLuaEvent(); }
};

using LuaPointerEvent = std::function<void(const engine::PointerEventData&)>;
using LuaBaseEvent = std::function<void(const engine::BaseEventData&)>;
using LuaAxisEvent = std::function<void(const engine::AxisEventData&)>;

// The pattern of the handlers below: LuaEventHandler gives the clearing, the engine interface
// makes the component a receiver of one event, and the override hands that event to the field. A
// new handler also needs its entry in the Lua exports and in the scene types.
class LuaPointerEnterHandler : public LuaEventHandler, public engine::IPointerEnterHandler {
 public:
  // Empty until Lua sets it. It holds one function at a time, so a second assignment replaces the
  // first.
  LuaPointerEvent OnLuaPointerEnter;
  void OnPointerEnter(engine::PointerEventData& eventData) override;
  // Assigning nullptr destroys the stored function, so the component no longer keeps what it
  // captured.
  void ClearLuaEvent() override { OnLuaPointerEnter = nullptr; }
};

class LuaPointerExitHandler : public LuaEventHandler, public engine::IPointerExitHandler {
 public:
  LuaPointerEvent OnLuaPointerExit;
  void OnPointerExit(engine::PointerEventData& eventData) override;
  void ClearLuaEvent() override { OnLuaPointerExit = nullptr; }
};

class LuaPointerDownHandler : public LuaEventHandler, public engine::IPointerDownHandler {
 public:
  LuaPointerEvent OnLuaPointerDown;
  void OnPointerDown(engine::PointerEventData& eventData) override;
  void ClearLuaEvent() override { OnLuaPointerDown = nullptr; }
};

// Not paired with LuaPointerDownHandler: Lua that wants both press and release adds both
// components and matches the two events by pointerId.
class LuaPointerUpHandler : public LuaEventHandler, public engine::IPointerUpHandler {
 public:
  LuaPointerEvent OnLuaPointerUp;
  void OnPointerUp(engine::PointerEventData& eventData) override;
  void ClearLuaEvent() override { OnLuaPointerUp = nullptr; }
};

class LuaPointerClickHandler : public LuaEventHandler, public engine::IPointerClickHandler {
 public:
  LuaPointerEvent OnLuaPointerClick;
  void OnPointerClick(engine::PointerEventData& eventData) override;
  void ClearLuaEvent() override { OnLuaPointerClick = nullptr; }
};

// Begin, drag and end are three separate components; Lua following a whole drag adds all of them
// and sets a field on each.
class LuaBeginDragHandler : public LuaEventHandler, public engine::IBeginDragHandler {
 public:
  LuaPointerEvent OnLuaBeginDrag;
  void OnBeginDrag(engine::PointerEventData& eventData) override;
  void ClearLuaEvent() override { OnLuaBeginDrag = nullptr; }
};

class LuaInitializePotentialDragHandler : public LuaEventHandler,
                                          public engine::IInitializePotentialDragHandler {
 public:
  LuaPointerEvent OnLuaInitializePotentialDrag;
  void OnInitializePotentialDrag(engine::PointerEventData& eventData) override;
  void ClearLuaEvent() override { OnLuaInitializePotentialDrag = nullptr; }
};

class LuaDragHandler : public LuaEventHandler, public engine::IDragHandler {
 public:
  LuaPointerEvent OnLuaDrag;
  void OnDrag(engine::PointerEventData& eventData) override;
  void ClearLuaEvent() override { OnLuaDrag = nullptr; }
};

class LuaEndDragHandler : public LuaEventHandler, public engine::IEndDragHandler {
 public:
  LuaPointerEvent OnLuaEndDrag;
  void OnEndDrag(engine::PointerEventData& eventData) override;
  void ClearLuaEvent() override { OnLuaEndDrag = nullptr; }
};

class LuaDropHandler : public LuaEventHandler, public engine::IDropHandler {
 public:
  LuaPointerEvent OnLuaDrop;
  void OnDrop(engine::PointerEventData& eventData) override;
  void ClearLuaEvent() override { OnLuaDrop = nullptr; }
};

class LuaScrollHandler : public LuaEventHandler, public engine::IScrollHandler {
 public:
  LuaPointerEvent OnLuaScroll;
  void OnScroll(engine::PointerEventData& eventData) override;
  void ClearLuaEvent() override { OnLuaScroll = nullptr; }
};

// The first handler whose callable takes a BaseEventData, so its field is a LuaBaseEvent; the type
// of the field has to follow the record the engine interface delivers.
class LuaUpdateSelectedHandler : public LuaEventHandler, public engine::IUpdateSelectedHandler {
 public:
  LuaBaseEvent OnLuaUpdateSelected;
  void OnUpdateSelected(engine::BaseEventData& eventData) override;
  void ClearLuaEvent() override { OnLuaUpdateSelected = nullptr; }
};

class LuaSelectHandler : public LuaEventHandler, public engine::ISelectHandler {
 public:
  LuaBaseEvent OnLuaSelect;
  void OnSelect(engine::BaseEventData& eventData) override;
  void ClearLuaEvent() override { OnLuaSelect = nullptr; }
};

class LuaDeselectHandler : public LuaEventHandler, public engine::IDeselectHandler {
 public:
  LuaBaseEvent OnLuaDeselect;
  void OnDeselect(engine::BaseEventData& eventData) override;
  void ClearLuaEvent() override { OnLuaDeselect = nullptr; }
};

class LuaMoveHandler : public LuaEventHandler, public engine::IMoveHandler {
 public:
  // The one field of type LuaAxisEvent: the override receives an AxisEventData, and the alias
  // keeps that type all the way to the callable.
  LuaAxisEvent OnLuaMove;
  void OnMove(engine::AxisEventData& eventData) override;
  void ClearLuaEvent() override { OnLuaMove = nullptr; }
};

class LuaSubmitHandler : public LuaEventHandler, public engine::ISubmitHandler {
 public:
  LuaBaseEvent OnLuaSubmit;
  void OnSubmit(engine::BaseEventData& eventData) override;
  void ClearLuaEvent() override { OnLuaSubmit = nullptr; }
};

// Cancel reaches Lua through this component, whereas LuaEventTrigger only logs its cancel and has
// no callable for it.
class LuaCancelHandler : public LuaEventHandler, public engine::ICancelHandler {
 public:
  LuaBaseEvent OnLuaCancel;
  void OnCancel(engine::BaseEventData& eventData) override;
  void ClearLuaEvent() override { OnLuaCancel = nullptr; }
};
