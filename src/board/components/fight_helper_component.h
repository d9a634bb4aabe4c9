// FightHelper as a component: the quest goals Lua keeps on a scene object during a fight.
#pragma once

#include "board/fight_helper.h"
#include "engine/component.h"

// Scene files and Lua know it as "FightHelper"; its unitList reaches Lua as a live list.
class FightHelperComponent : public engine::Behaviour, public FightHelper {
 public:
  ~FightHelperComponent() override;
};
