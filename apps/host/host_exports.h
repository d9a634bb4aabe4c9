// Fills the process-wide Lua exports with every subsystem's types, once.
#pragma once

namespace host {
void RegisterAllLuaExports();
}
