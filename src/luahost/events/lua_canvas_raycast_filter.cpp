/*
 * Asks the Lua function when one is set and otherwise answers defaultValid, so LuaDispose returns
 * the filter to that default.
 */
#include "luahost/events/lua_canvas_raycast_filter.h"

LuaCanvasRaycastFilter::~LuaCanvasRaycastFilter() = default;

bool LuaCanvasRaycastFilter::IsRaycastLocationValid(engine::Vector2 screenPoint,
                                                    engine::Camera* eventCamera) {
  if (OnLuaIsRaycastLocationValid) return OnLuaIsRaycastLocationValid(screenPoint, eventCamera);
  return defaultValid;
}
