/*
 * Checks the board functions and record types as Lua code reaches them through the Host table. The
 * fixture registers the board's exports and installs them into a fresh Lua state for each test. A
 * chunk is then run either for its value as text or for the message of the error it raises.
 * Joining the results into one string lets a single comparison cover values, order and list
 * lengths.
 */
#include "board/board_lua.h"

#include <gtest/gtest.h>

#include <string>

#include "lua/error.h"
#include "lua/exports.h"
#include "lua/protected_call.h"
#include "lua/state.h"
#include "support/lua_chunks.h"

namespace {

class BoardLuaTest : public ::testing::Test {
 protected:
  // L is a member, so the state already exists when this body runs. The exports have to be
  // registered before InstallHost receives the collection.
  BoardLuaTest() {
    lua::Exports exports;
    RegisterBoardLua(exports);
    lua::InstallHost(L, exports);
  }
  // Runs a chunk that returns one value, as text.
  std::string Run(const std::string& code) { return test_support::Eval(L, code); }
  // A chunk that raises nothing gives a text containing none of the fragments searched for, so a
  // missing error fails the test.
  std::string ErrorOf(const std::string& code) {
    try {
      lua::DoString(L, code, "=test");
    } catch (const lua::Error& error) {
      return error.what();
    }
    return "(no error)";
  }
  lua::State L;
};

TEST_F(BoardLuaTest, FinderTakesASequenceAndGivesRecordsWithSequences) {
  // The full 3 x 3 board gives a cross of five cells and a square of the four that remain. Their
  // values are 7 and 3, hence the estimate of 10 below.
  EXPECT_EQ(Run(R"(
    local patterns = Host.CSElementPatternHelper.FindAllPatternsOnBoardCS(3, 3, {2, 2, 2, 2, 2, 2, 2, 2, 2})
    local parts = {}
    for _, p in ipairs(patterns) do
      assert(#p.XList == #p.YList)
      parts[#parts + 1] = p.Type .. '/' .. p.Element .. ' x ' .. table.concat(p.XList, ',') .. ' y ' ..
                          table.concat(p.YList, ',')
    end
    return #patterns .. ': ' .. table.concat(parts, '; '))"),
            "2: 6/2 x 0,1,2,0,0 y 0,0,0,1,2; 7/2 x 1,2,1,2 y 1,1,2,2");
  EXPECT_EQ(Run("return Host.CSElementPatternHelper.EstimateBoardValueCS(3, 3, {2, 2, 2, 2, 2, 2, 2, 2, 2})"),
            "10");
  // An empty board gives an empty sequence rather than nil, so Lua can take its length.
  EXPECT_EQ(Run("return #Host.CSElementPatternHelper.FindAllPatternsOnBoardCS(0, 0, {})"), "0");
}

TEST_F(BoardLuaTest, FinderErrorsReachLua) {
  EXPECT_NE(ErrorOf("Host.CSElementPatternHelper.FindAllPatternsOnBoardCS(2, 2, {2, 2, 2})")
                .find("elements holds 3 entries, a 2 x 2 board needs 4"),
            std::string::npos);
  EXPECT_NE(ErrorOf("Host.CSElementPatternHelper.EstimateBoardValueCS(-1, 2, {})").find("is negative"),
            std::string::npos);
  // The message counts both the argument and the list element from 1, so 'water' is element 2 of
  // argument 3.
  EXPECT_NE(ErrorOf("Host.CSElementPatternHelper.EstimateBoardValueCS(2, 1, {2, 'water'})")
                .find("bad argument #3 to 'EstimateBoardValueCS' (element 2: number expected"),
            std::string::npos);
}

TEST_F(BoardLuaTest, BookkeepingTypesWork) {
  // The two flags have no bit in common, so adding them in Lua gives the same 17 as a bitwise or.
  EXPECT_EQ(Run(R"(
    local badge = Host.BadgeUnitInfo('mail', Host.BadgeState.Activate + Host.BadgeState.JustChecked)
    return badge.name .. ' ' .. badge.state .. ' ' .. tostring(badge:IsActivate()) .. ' ' ..
           tostring(badge:IsJustChecked()) .. ' ' .. tostring(badge:IsErrored()))"),
            "mail 17 true true false");
  EXPECT_EQ(Run(R"(
    local goal = Host.QuestListeningUnitInfo('water', 3, 10, false)
    return goal.name .. ' ' .. goal.current .. '/' .. goal.target .. ' ' .. tostring(goal.isFailed))"),
            "water 3/10 false");
}

}  // namespace
