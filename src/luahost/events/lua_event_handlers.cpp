/*
 * Passes each UI event on to the one Lua callable its component holds, and drops the event when
 * none is set. The test is needed because calling an empty std::function throws
 * std::bad_function_call, and the field is empty from creation until Lua fills it, and again after
 * ClearLuaEvent. The engine's record arrives as a mutable reference, but the callables take it by
 * const reference.
 */
#include "luahost/events/lua_event_handlers.h"

void LuaPointerEnterHandler::OnPointerEnter(engine::PointerEventData& eventData) {
  if (OnLuaPointerEnter) OnLuaPointerEnter(eventData);
}

void LuaPointerExitHandler::OnPointerExit(engine::PointerEventData& eventData) {
  if (OnLuaPointerExit) OnLuaPointerExit(eventData);
}

// No pressed state is kept: with two pointers down, Lua gets both presses, where LuaEventTrigger
// would take only the first.
void LuaPointerDownHandler::OnPointerDown(engine::PointerEventData& eventData) {
  if (OnLuaPointerDown) OnLuaPointerDown(eventData);
}

void LuaPointerUpHandler::OnPointerUp(engine::PointerEventData& eventData) {
  if (OnLuaPointerUp) OnLuaPointerUp(eventData);
}

void LuaPointerClickHandler::OnPointerClick(engine::PointerEventData& eventData) {
  if (OnLuaPointerClick) OnLuaPointerClick(eventData);
}

void LuaBeginDragHandler::OnBeginDrag(engine::PointerEventData& eventData) {
  if (OnLuaBeginDrag) OnLuaBeginDrag(eventData);
}

void LuaInitializePotentialDragHandler::OnInitializePotentialDrag(engine::PointerEventData& eventData) {
  if (OnLuaInitializePotentialDrag) OnLuaInitializePotentialDrag(eventData);
}

// Unlike LuaEventTrigger, this passes on the drags of every pointer and hands over the whole
// record rather than four floats.
void LuaDragHandler::OnDrag(engine::PointerEventData& eventData) {
  if (OnLuaDrag) OnLuaDrag(eventData);
}

void LuaEndDragHandler::OnEndDrag(engine::PointerEventData& eventData) {
  if (OnLuaEndDrag) OnLuaEndDrag(eventData);
}

void LuaDropHandler::OnDrop(engine::PointerEventData& eventData) {
  if (OnLuaDrop) OnLuaDrop(eventData);
}

void LuaScrollHandler::OnScroll(engine::PointerEventData& eventData) {
  if (OnLuaScroll) OnLuaScroll(eventData);
}

void LuaUpdateSelectedHandler::OnUpdateSelected(engine::BaseEventData& eventData) {
  if (OnLuaUpdateSelected) OnLuaUpdateSelected(eventData);
}

void LuaSelectHandler::OnSelect(engine::BaseEventData& eventData) {
  if (OnLuaSelect) OnLuaSelect(eventData);
}

void LuaDeselectHandler::OnDeselect(engine::BaseEventData& eventData) {
  if (OnLuaDeselect) OnLuaDeselect(eventData);
}

void LuaMoveHandler::OnMove(engine::AxisEventData& eventData) {
  if (OnLuaMove) OnLuaMove(eventData);
}

void LuaSubmitHandler::OnSubmit(engine::BaseEventData& eventData) {
  if (OnLuaSubmit) OnLuaSubmit(eventData);
}

void LuaCancelHandler::OnCancel(engine::BaseEventData& eventData) {
  if (OnLuaCancel) OnLuaCancel(eventData);
}
