// BadgeHelper as a component: the badges Lua keeps on a scene object.
#pragma once

#include "board/badge_helper.h"
#include "engine/component.h"

// Scene files and Lua know it as "BadgeHelper"; its unitList reaches Lua as a live list.
class BadgeHelperComponent : public engine::Behaviour, public BadgeHelper {
 public:
  ~BadgeHelperComponent() override;
};
