// The bookkeeping components as Lua sees them: Host.BadgeHelper, Host.BoardHelper, Host.FightHelper.
#pragma once

namespace lua {
class Exports;
}

// Their lists are live: helper.unitList:Add(x), table.insert(helper.unitList, x) and the like change
// the component's list.
void RegisterBookkeepingComponentsLua(lua::Exports& exports);
