// The bookkeeping helpers as Lua reaches them on their scene objects: states, records and their lists.
#include "board/components/bookkeeping_components_lua.h"

#include <gtest/gtest.h>

#include <string>

#include "board/board_lua.h"
#include "board/components/badge_helper_component.h"
#include "board/components/board_helper_component.h"
#include "board/components/fight_helper_component.h"
#include "engine/lua/engine_lua.h"
#include "engine/scene_object.h"
#include "engine/world.h"
#include "lua/convert.h"
#include "lua/exports.h"
#include "lua/state.h"
#include "support/lua_chunks.h"

namespace {

class BookkeepingComponentsLuaTest : public ::testing::Test {
 protected:
  BookkeepingComponentsLuaTest() {
    // The three registrations fill one collection, so engine, board and component exports arrive
    // in the same Host table.
    lua::Exports exports;
    RegisterEngineLua(exports);
    RegisterBoardLua(exports);
    RegisterBookkeepingComponentsLua(exports);
    lua::InstallHost(L, exports);
  }
  // A fresh object's T, as the Lua global `name`.
  template <class T>
  void Give(const char* name) {
    // Lua gets a pointer to the component, while the object itself stays in the world. Push leaves
    // the value on the stack and lua_setglobal pops it, so the stack is level again afterwards.
    lua::Push(L, &world.CreateSceneObject(name).AddComponent<T>());
    lua_setglobal(L, name);
  }

  // Members are destroyed in reverse order, so the Lua state closes first, while the components
  // its globals refer to still exist. Keep the world declared before L.
  engine::World world;
  lua::State L;
};

TEST_F(BookkeepingComponentsLuaTest, TheHelpersKeepStatesAndRecordsSetFromLua) {
  Give<BoardHelperComponent>("board");
  Give<FightHelperComponent>("fight");
  Give<BadgeHelperComponent>("badges");
  // 'again' repeats the value 0 and is dropped, so only two names remain. The states table is
  // indexed by the state's value, not by its place in the list.
  EXPECT_EQ(test_support::Eval(L, R"(
    board:AddState('idle', 0)
    board:AddState('again', 0)
    board:AddState('busy', 4)
    board:SetState(4)
    return table.concat(board.stateNames, ',') .. ' ' .. board.states[0] .. ' ' .. board.CurrentState)"),
            "idle,busy idle busy");
  EXPECT_NE(test_support::ErrorOf(L, "board:SetState(9)").find("no state was added for value 9"),
            std::string::npos);
  // Assigning a table replaces the whole list, which is then read back from index 1. The list in
  // badges stays empty.
  EXPECT_EQ(test_support::Eval(L, R"(
    assert(#fight.unitList == 0)
    fight.unitList = {Host.QuestListeningUnitInfo('water', 3, 10, false)}
    local goal = fight.unitList[1]
    return #badges.unitList .. ' ' .. goal.name .. ' ' .. goal.current .. '/' .. goal.target .. ' ' ..
           tostring(goal.isFailed))"),
            "0 water 3/10 false");
}

}  // namespace
