// Fills the process-wide Lua exports and scene file types with every subsystem's types, once.
#pragma once

namespace host {
void RegisterAllLuaExports();
void RegisterAllSceneTypes();
}  // namespace host
