/*
 * Checks the badge record, the lists kept by the badge and fight helpers, and the state names of
 * BoardHelper. A badge holds one integer and answers each query from a bit of it. BoardHelper
 * needs a value to be added under a name before SetState can select it, and CurrentState then
 * holds that name.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "board/badge_helper.h"
#include "board/badge_state.h"
#include "board/badge_unit_info.h"
#include "board/board_helper.h"
#include "board/fight_helper.h"
#include "board/quest_listening_unit_info.h"

namespace {

TEST(BadgeUnitInfoTest, EachQueryTestsItsOwnBit) {
  struct Case {
    std::int32_t state;
    bool activate, justChecked, errored;
  };
  // Combined states answer true for each flag they contain, so a query has to test its bit and not
  // compare the whole state.
  const Case cases[] = {
      {BadgeState::Idle, false, false, false},
      {BadgeState::Activate, true, false, false},
      {BadgeState::JustChecked, false, true, false},
      {BadgeState::Activate | BadgeState::JustChecked, true, true, false},
      {BadgeState::Errored, false, false, true},
      {BadgeState::Activate | BadgeState::JustChecked | BadgeState::Errored, true, true, true},
      // Bits outside the three mean nothing.
      {2 | 32 | 512, false, false, false},
  };
  for (const Case& c : cases) {
    const BadgeUnitInfo info("mail", c.state);
    EXPECT_EQ(info.name(), "mail");
    // The state comes back unchanged, unknown bits included: the last case still reads 546.
    EXPECT_EQ(info.state(), c.state);
    EXPECT_EQ(info.IsActivate(), c.activate) << c.state;
    EXPECT_EQ(info.IsJustChecked(), c.justChecked) << c.state;
    EXPECT_EQ(info.IsErrored(), c.errored) << c.state;
  }
}

TEST(BookkeepingTest, ListsStartEmptyAndHoldRecords) {
  BadgeHelper badges;
  FightHelper fight;
  EXPECT_TRUE(badges.unitList.empty());
  EXPECT_TRUE(fight.unitList.empty());
  // The arguments are name, current count, target and the failed flag.
  fight.unitList.emplace_back("collect water", 3, 10, false);
  EXPECT_EQ(fight.unitList[0].name(), "collect water");
  EXPECT_EQ(fight.unitList[0].current(), 3);
  EXPECT_EQ(fight.unitList[0].target(), 10);
  EXPECT_FALSE(fight.unitList[0].isFailed());
}

TEST(BoardHelperTest, FirstNameForAValueStays) {
  BoardHelper helper;
  helper.AddState("A", 0);
  // The value 0 is taken by "A", so "B" enters neither the list of names nor the map. Negative
  // values such as -3 are accepted.
  helper.AddState("B", 0);
  helper.AddState("C", 5);
  helper.AddState("D", -3);
  EXPECT_EQ(helper.stateNames, (std::vector<std::string>{"A", "C", "D"}));
  EXPECT_EQ(helper.states.size(), 3u);
  EXPECT_EQ(helper.states.at(0), "A");
  EXPECT_FALSE(helper.CurrentState.has_value());
  helper.SetState(5);
  EXPECT_EQ(helper.CurrentState, "C");
  helper.SetState(0);
  EXPECT_EQ(helper.CurrentState, "A");
}

TEST(BoardHelperTest, UnknownStateFailsAndKeepsTheCurrentOne) {
  BoardHelper helper;
  EXPECT_THROW(helper.SetState(1), std::out_of_range);
  EXPECT_FALSE(helper.CurrentState.has_value());
  helper.AddState("idle", 1);
  helper.SetState(1);
  // The lookup must fail before CurrentState is written, otherwise the failed change to 2 would
  // lose "idle".
  EXPECT_THROW(helper.SetState(2), std::out_of_range);
  EXPECT_EQ(helper.CurrentState, "idle");
}

}  // namespace
