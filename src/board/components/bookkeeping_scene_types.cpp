/*
 * Describes the helper components and the records in their lists to the scene type registry, tying
 * each name used in scene files to a constructor argument or a member.
 */
#include "board/components/bookkeeping_scene_types.h"

#include <cstdint>
#include <string>

#include "board/badge_unit_info.h"
#include "board/components/badge_helper_component.h"
#include "board/components/board_helper_component.h"
#include "board/components/fight_helper_component.h"
#include "board/quest_listening_unit_info.h"
#include "engine/scene/scene_types.h"

void RegisterBookkeepingSceneTypes(engine::SceneTypes& types) {
  types.RecordType<BadgeUnitInfo>("BadgeUnitInfo").Constructor<std::string, std::int32_t>({"name", "state"});
  // Names pair with constructor arguments by position. current and target are both 32-bit
  // integers, so swapping their names would still compile but exchange progress and goal.
  types.RecordType<QuestListeningUnitInfo>("QuestListeningUnitInfo")
      .Constructor<std::string, std::int32_t, std::int32_t, bool>({"name", "current", "target", "isFailed"});
  types.ComponentType<BadgeHelperComponent>("BadgeHelper").Field("unitList", &BadgeHelperComponent::unitList);
  types.ComponentType<BoardHelperComponent>("BoardHelper")
      .Field("stateNames", &BoardHelperComponent::stateNames)
      .Field("states", &BoardHelperComponent::states)
      .Field("CurrentState", &BoardHelperComponent::CurrentState);
  types.ComponentType<FightHelperComponent>("FightHelper").Field("unitList", &FightHelperComponent::unitList);
}
