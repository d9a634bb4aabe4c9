// The quest goals Lua keeps on a scene object during a fight.
#pragma once

#include <vector>

#include "board/quest_listening_unit_info.h"

class FightHelper {
 public:
  std::vector<QuestListeningUnitInfo> unitList;
};
