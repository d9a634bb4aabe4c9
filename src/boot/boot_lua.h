// The Lua exports of the boot subsystem: GameCoreConfig and GameText.
#pragma once

namespace lua {
class Exports;
}

void RegisterBootLua(lua::Exports& exports);
