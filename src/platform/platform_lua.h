// The platform seams as Lua sees them: Host.Plexa.PlatformInterface, Host.CopyToClipboard and
// Host.CrashReportingAgent.
#pragma once

namespace lua {
class Exports;
}

void RegisterPlatformLua(lua::Exports& exports);
