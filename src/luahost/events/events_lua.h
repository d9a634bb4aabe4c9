// The Lua exports of the event forwarding components: the seventeen handlers, LuaEventTrigger,
// LuaCanvasRaycastFilter and Zerun.UI.ScrollRectLuaBridge. They build on the engine's UI exports.
#pragma once

namespace lua {
class Exports;
}

void RegisterLuaHostEventsLua(lua::Exports& exports);
