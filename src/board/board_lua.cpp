/*
 * Declares to Lua the match-pattern record, the board search and estimate functions, the badge
 * bits, and the badge and quest records. The strings are the names scripts use, so a C++ member
 * can be renamed without touching scripts as long as its string stays.
 */
#include "board/board_lua.h"

#include <cstdint>
#include <string>
#include <vector>

#include "board/badge_state.h"
#include "board/badge_unit_info.h"
#include "board/cs_element_pattern_helper.h"
#include "board/cs_match_pattern_info.h"
#include "board/quest_listening_unit_info.h"
#include "lua/exports.h"

void RegisterBoardLua(lua::Exports& exports) {
  exports.Class<CSMatchPatternInfo>("CSMatchPatternInfo")
      .Constructor<>()
      .Field("Type", &CSMatchPatternInfo::Type)
      .Field("Element", &CSMatchPatternInfo::Element)
      .Field("XList", &CSMatchPatternInfo::XList)
      .Field("YList", &CSMatchPatternInfo::YList);
  exports.StaticClass("CSElementPatternHelper")
      .Static("FindAllPatternsOnBoardCS", &CSElementPatternHelper::FindAllPatternsOnBoardCS)
      .Static("EstimateBoardValueCS", &CSElementPatternHelper::EstimateBoardValueCS);

  // The bits combine by addition: a state of 17 (1 + 16) answers true to IsActivate and
  // IsJustChecked, and false to IsErrored.
  exports.StaticClass("BadgeState")
      .StaticProperty("Idle", [] { return BadgeState::Idle; })
      .StaticProperty("Activate", [] { return BadgeState::Activate; })
      .StaticProperty("JustChecked", [] { return BadgeState::JustChecked; })
      .StaticProperty("Errored", [] { return BadgeState::Errored; });
  // Name and state are bound through const getters with no setter, so both are given at
  // construction.
  exports.Class<BadgeUnitInfo>("BadgeUnitInfo")
      .Constructor<std::string, std::int32_t>()
      .Property("name", &BadgeUnitInfo::name)
      .Property("state", &BadgeUnitInfo::state)
      .Method("IsActivate", &BadgeUnitInfo::IsActivate)
      .Method("IsJustChecked", &BadgeUnitInfo::IsJustChecked)
      .Method("IsErrored", &BadgeUnitInfo::IsErrored);
  // Arguments go by position, and the two integers share a type, so swapping them would still
  // compile.
  exports.Class<QuestListeningUnitInfo>("QuestListeningUnitInfo")
      .Constructor<std::string, std::int32_t, std::int32_t, bool>()
      .Property("name", &QuestListeningUnitInfo::name)
      .Property("current", &QuestListeningUnitInfo::current)
      .Property("target", &QuestListeningUnitInfo::target)
      .Property("isFailed", &QuestListeningUnitInfo::isFailed);
}
