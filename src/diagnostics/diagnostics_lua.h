// The diagnostics as Lua sees them: Host.InGameProfiler and Host.PerformanceInfo.
#pragma once

namespace lua {
class Exports;
}

// InGameProfiler's static members (resolution as a sequence {width, height}), and PerformanceInfo's
// fpsOnly. Needs the engine's exports, which hold their base Behaviour.
void RegisterDiagnosticsLua(lua::Exports& exports);
