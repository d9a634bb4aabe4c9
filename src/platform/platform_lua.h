// The Lua exports of the platform services: Plexa.PlatformInterface.
#pragma once

namespace lua {
class Exports;
}

void RegisterPlatformLua(lua::Exports& exports);
