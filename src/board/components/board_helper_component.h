// BoardHelper as a component: the named state label Lua keeps for a board.
#pragma once

#include "board/board_helper.h"
#include "engine/component.h"

// Scene files and Lua know it as "BoardHelper"; its stateNames reach Lua as a live list.
class BoardHelperComponent : public engine::Behaviour, public BoardHelper {
 public:
  ~BoardHelperComponent() override;
};
