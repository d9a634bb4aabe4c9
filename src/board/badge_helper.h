// The badges Lua keeps on a scene object.
#pragma once

#include <vector>

#include "board/badge_unit_info.h"

class BadgeHelper {
 public:
  std::vector<BadgeUnitInfo> unitList;
};
