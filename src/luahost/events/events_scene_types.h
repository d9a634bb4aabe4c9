// The event forwarding components as scene files name them.
#pragma once

namespace engine {
class SceneTypes;
}

// The seventeen handlers, LuaEventTrigger, LuaCanvasRaycastFilter (defaultValid) and
// Zerun.UI.ScrollRectLuaBridge.
void RegisterLuaHostEventsSceneTypes(engine::SceneTypes& types);
