// The board analysis as Lua sees it: Host.CSElementPatternHelper, its records, and the bookkeeping types.
#pragma once

namespace lua {
class Exports;
}

void RegisterBoardLua(lua::Exports& exports);
