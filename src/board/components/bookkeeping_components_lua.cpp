/*
 * Binds the three helper components to Lua under their names without the Component suffix, each
 * with engine::Behaviour as its base.
 */
#include "board/components/bookkeeping_components_lua.h"

#include "board/components/badge_helper_component.h"
#include "board/components/board_helper_component.h"
#include "board/components/fight_helper_component.h"
#include "lua/exports.h"

void RegisterBookkeepingComponentsLua(lua::Exports& exports) {
  exports.Class<BadgeHelperComponent, engine::Behaviour>("BadgeHelper")
      .ListField("unitList", &BadgeHelperComponent::unitList);
  // stateNames is a sequence and goes through ListField; states has integer keys of its own, so it
  // is bound as an ordinary Field.
  exports.Class<BoardHelperComponent, engine::Behaviour>("BoardHelper")
      .Method("AddState", &BoardHelperComponent::AddState)
      .Method("SetState", &BoardHelperComponent::SetState)
      .ListField("stateNames", &BoardHelperComponent::stateNames)
      .Field("states", &BoardHelperComponent::states)
      .Field("CurrentState", &BoardHelperComponent::CurrentState);
  exports.Class<FightHelperComponent, engine::Behaviour>("FightHelper")
      .ListField("unitList", &FightHelperComponent::unitList);
}
