/*
 * Ties the type names in scene files to the event component classes, so a loaded scene can hold
 * them. Apart from the raycast filter's defaultValid, no field is registered: the callables are
 * functions, set at run time on a component that already exists. The names are the same strings
 * the Lua exports use, and changing one would leave existing scenes naming an unknown type.
 */
#include "luahost/events/events_scene_types.h"

#include "engine/scene/scene_types.h"
#include "luahost/events/lua_canvas_raycast_filter.h"
#include "luahost/events/lua_event_handlers.h"
#include "luahost/events/lua_event_trigger.h"
#include "luahost/events/scroll_rect_lua_bridge.h"

void RegisterLuaHostEventsSceneTypes(engine::SceneTypes& types) {
  types.ComponentType<LuaPointerEnterHandler>("LuaPointerEnterHandler");
  types.ComponentType<LuaPointerExitHandler>("LuaPointerExitHandler");
  types.ComponentType<LuaPointerDownHandler>("LuaPointerDownHandler");
  types.ComponentType<LuaPointerUpHandler>("LuaPointerUpHandler");
  types.ComponentType<LuaPointerClickHandler>("LuaPointerClickHandler");
  types.ComponentType<LuaBeginDragHandler>("LuaBeginDragHandler");
  types.ComponentType<LuaInitializePotentialDragHandler>("LuaInitializePotentialDragHandler");
  types.ComponentType<LuaDragHandler>("LuaDragHandler");
  types.ComponentType<LuaEndDragHandler>("LuaEndDragHandler");
  types.ComponentType<LuaDropHandler>("LuaDropHandler");
  types.ComponentType<LuaScrollHandler>("LuaScrollHandler");
  types.ComponentType<LuaUpdateSelectedHandler>("LuaUpdateSelectedHandler");
  types.ComponentType<LuaSelectHandler>("LuaSelectHandler");
  types.ComponentType<LuaDeselectHandler>("LuaDeselectHandler");
  types.ComponentType<LuaMoveHandler>("LuaMoveHandler");
  types.ComponentType<LuaSubmitHandler>("LuaSubmitHandler");
  types.ComponentType<LuaCancelHandler>("LuaCancelHandler");
  // Its callables come from Lua, and the entries of the trigger it derives from from code.
  types.ComponentType<LuaEventTrigger>("LuaEventTrigger");
  // A filter loaded from a scene answers every point with this value until Lua sets its function,
  // so false makes the element miss raycasts from the start.
  types.ComponentType<LuaCanvasRaycastFilter>("LuaCanvasRaycastFilter")
      .Field("defaultValid", &LuaCanvasRaycastFilter::defaultValid);
  types.ComponentType<Zerun::UI::ScrollRectLuaBridge>("Zerun.UI.ScrollRectLuaBridge");
}
