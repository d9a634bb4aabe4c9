// The board analysis as Lua sees it: Host.CSElementPatternHelper, its records, and the bookkeeping records
// (the helpers that hold them are components: board/components/bookkeeping_components_lua.h).
#pragma once

namespace lua {
class Exports;
}

void RegisterBoardLua(lua::Exports& exports);
