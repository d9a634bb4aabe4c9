/*
 * Publishes the event components to Lua: the single-event handlers, the pointer-tracking trigger,
 * the raycast filter and the scroll list bridge. A handler exposes its callable as a plain field,
 * since it drops it itself when destroyed. The trigger's callables go through Get and Set instead,
 * because storing one also has to make sure of the teardown step that clears it. Scripts see the
 * string names, so a C++ member can be renamed as long as its string stays.
 */
#include "luahost/events/events_lua.h"

#include <optional>
#include <utility>

#include "engine/transform.h"
#include "engine/ui/event_trigger.h"
#include "lua/exports.h"
#include "lua/function.h"
#include "luahost/events/lua_canvas_raycast_filter.h"
#include "luahost/events/lua_event_handlers.h"
#include "luahost/events/lua_event_trigger.h"
#include "luahost/events/scroll_rect_lua_bridge.h"

namespace {

// A callable of the trigger as a property: setting one makes sure the teardown clears it.
template <class F>
auto Get(F LuaEventTrigger::*field) {
  // The lambda returns by value, so Lua gets a copy of the callable; replacing the trigger's field
  // later does not change a copy already read.
  return [field](const LuaEventTrigger& trigger) { return trigger.*field; };
}
// F is deduced from the member pointer, so one helper serves both the PointerCallback members and
// OnLuaDrag with its four floats.
template <class F>
auto Set(F LuaEventTrigger::*field) {
  return [field](LuaEventTrigger& trigger, F callable) {
    // The teardown step is asked for on every assignment, so a trigger given a callable before its
    // Awake has run is covered too.
    trigger.*field = std::move(callable);
    trigger.ClearAtTeardown();
  };
}

}  // namespace

void RegisterLuaHostEventsLua(lua::Exports& exports) {
  // The seventeen handler classes below name this one as their parent and get ClearLuaEvent from
  // it; the call is virtual, so each drops its own callable.
  exports.Class<LuaEventHandler, engine::Behaviour>("LuaEventHandler")
      .Method("ClearLuaEvent", &LuaEventHandler::ClearLuaEvent);
  exports.Class<LuaPointerEnterHandler, LuaEventHandler>("LuaPointerEnterHandler")
      .Field("OnLuaPointerEnter", &LuaPointerEnterHandler::OnLuaPointerEnter);
  exports.Class<LuaPointerExitHandler, LuaEventHandler>("LuaPointerExitHandler")
      .Field("OnLuaPointerExit", &LuaPointerExitHandler::OnLuaPointerExit);
  exports.Class<LuaPointerDownHandler, LuaEventHandler>("LuaPointerDownHandler")
      .Field("OnLuaPointerDown", &LuaPointerDownHandler::OnLuaPointerDown);
  exports.Class<LuaPointerUpHandler, LuaEventHandler>("LuaPointerUpHandler")
      .Field("OnLuaPointerUp", &LuaPointerUpHandler::OnLuaPointerUp);
  exports.Class<LuaPointerClickHandler, LuaEventHandler>("LuaPointerClickHandler")
      .Field("OnLuaPointerClick", &LuaPointerClickHandler::OnLuaPointerClick);
  exports.Class<LuaBeginDragHandler, LuaEventHandler>("LuaBeginDragHandler")
      .Field("OnLuaBeginDrag", &LuaBeginDragHandler::OnLuaBeginDrag);
  exports.Class<LuaInitializePotentialDragHandler, LuaEventHandler>("LuaInitializePotentialDragHandler")
      .Field("OnLuaInitializePotentialDrag",
             &LuaInitializePotentialDragHandler::OnLuaInitializePotentialDrag);
  exports.Class<LuaDragHandler, LuaEventHandler>("LuaDragHandler")
      .Field("OnLuaDrag", &LuaDragHandler::OnLuaDrag);
  exports.Class<LuaEndDragHandler, LuaEventHandler>("LuaEndDragHandler")
      .Field("OnLuaEndDrag", &LuaEndDragHandler::OnLuaEndDrag);
  exports.Class<LuaDropHandler, LuaEventHandler>("LuaDropHandler")
      .Field("OnLuaDrop", &LuaDropHandler::OnLuaDrop);
  exports.Class<LuaScrollHandler, LuaEventHandler>("LuaScrollHandler")
      .Field("OnLuaScroll", &LuaScrollHandler::OnLuaScroll);
  // From here to the cancel handler the callables take a BaseEventData, except OnLuaMove, which
  // takes an AxisEventData; those above take a PointerEventData.
  exports.Class<LuaUpdateSelectedHandler, LuaEventHandler>("LuaUpdateSelectedHandler")
      .Field("OnLuaUpdateSelected", &LuaUpdateSelectedHandler::OnLuaUpdateSelected);
  exports.Class<LuaSelectHandler, LuaEventHandler>("LuaSelectHandler")
      .Field("OnLuaSelect", &LuaSelectHandler::OnLuaSelect);
  exports.Class<LuaDeselectHandler, LuaEventHandler>("LuaDeselectHandler")
      .Field("OnLuaDeselect", &LuaDeselectHandler::OnLuaDeselect);
  exports.Class<LuaMoveHandler, LuaEventHandler>("LuaMoveHandler")
      .Field("OnLuaMove", &LuaMoveHandler::OnLuaMove);
  exports.Class<LuaSubmitHandler, LuaEventHandler>("LuaSubmitHandler")
      .Field("OnLuaSubmit", &LuaSubmitHandler::OnLuaSubmit);
  exports.Class<LuaCancelHandler, LuaEventHandler>("LuaCancelHandler")
      .Field("OnLuaCancel", &LuaCancelHandler::OnLuaCancel);

  // Both state fields are open to Lua: clearing m_bPressed lets the next press be taken, and
  // writing m_pointerId changes which pointer's up, click, drags and exit are passed on.
  exports.Class<LuaEventTrigger, engine::EventTrigger>("LuaEventTrigger")
      .Field("m_bPressed", &LuaEventTrigger::m_bPressed)
      .Field("m_pointerId", &LuaEventTrigger::m_pointerId)
      .Property("OnLuaBeginDrag", Get(&LuaEventTrigger::OnLuaBeginDrag),
                Set(&LuaEventTrigger::OnLuaBeginDrag))
      .Property("OnLuaDrag", Get(&LuaEventTrigger::OnLuaDrag), Set(&LuaEventTrigger::OnLuaDrag))
      .Property("OnLuaEndDrag", Get(&LuaEventTrigger::OnLuaEndDrag), Set(&LuaEventTrigger::OnLuaEndDrag))
      .Property("OnLuaPointerClick", Get(&LuaEventTrigger::OnLuaPointerClick),
                Set(&LuaEventTrigger::OnLuaPointerClick))
      .Property("OnLuaPointerDown", Get(&LuaEventTrigger::OnLuaPointerDown),
                Set(&LuaEventTrigger::OnLuaPointerDown))
      .Property("OnLuaPointerExit", Get(&LuaEventTrigger::OnLuaPointerExit),
                Set(&LuaEventTrigger::OnLuaPointerExit))
      .Property("OnLuaPointerUp", Get(&LuaEventTrigger::OnLuaPointerUp),
                Set(&LuaEventTrigger::OnLuaPointerUp))
      .Property("OnLuaScroll", Get(&LuaEventTrigger::OnLuaScroll), Set(&LuaEventTrigger::OnLuaScroll))
      // The drag event being delivered, as a copy; nil outside a drag call.
      .Property("current",
                [](const LuaEventTrigger& trigger) {
                  // OnDrag resets the pointer to null when it ends, so Lua is given a record of
                  // its own; changing that record leaves the engine's event as it was.
                  return trigger.current != nullptr
                             ? std::optional<engine::PointerEventData>(*trigger.current)
                             : std::nullopt;
                })
      .Method("ClearLuaEvent", &LuaEventTrigger::ClearLuaEvent);

  // The parent named here is engine::Behaviour rather than DisposableBehaviour, so LuaDispose is
  // listed on the class itself. After LuaDispose the filter answers defaultValid.
  exports.Class<LuaCanvasRaycastFilter, engine::Behaviour>("LuaCanvasRaycastFilter")
      .Field("defaultValid", &LuaCanvasRaycastFilter::defaultValid)
      .Field("OnLuaIsRaycastLocationValid", &LuaCanvasRaycastFilter::OnLuaIsRaycastLocationValid)
      .Method("IsRaycastLocationValid", &LuaCanvasRaycastFilter::IsRaycastLocationValid)
      .Method("LuaDispose", &LuaCanvasRaycastFilter::LuaDispose);

  using Zerun::UI::ScrollRectLuaBridge;
  // Lua has to set onGetLength before UpdateData, and the other three before the list asks for
  // items, because using an unset callable throws std::logic_error.
  exports.Class<ScrollRectLuaBridge, engine::Behaviour>("Zerun.UI.ScrollRectLuaBridge")
      .Field("onGetLength", &ScrollRectLuaBridge::onGetLength)
      .Field("onInstantiate", &ScrollRectLuaBridge::onInstantiate)
      .Field("onDestroy", &ScrollRectLuaBridge::onDestroy)
      .Field("onInit", &ScrollRectLuaBridge::onInit)
      .Method("GetObject", &ScrollRectLuaBridge::GetObject)
      .Method("ReturnObject", &ScrollRectLuaBridge::ReturnObject)
      .Method("ProvideData", &ScrollRectLuaBridge::ProvideData)
      .Method("UpdateData", &ScrollRectLuaBridge::UpdateData);
}
