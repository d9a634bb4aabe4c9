// The Lua exports of the boot subsystem: GameCoreConfig.
#pragma once

namespace lua {
class Exports;
}

void RegisterBootLua(lua::Exports& exports);
