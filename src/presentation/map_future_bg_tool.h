// MapFutureBgTool: the colours and scales of the map's backgrounds of levels not reached yet, by level type.
#pragma once

#include "engine/component.h"
#include "engine/math.h"

// Values only, read by the Lua map.
class MapFutureBgTool : public engine::Component {
 public:
  ~MapFutureBgTool() override;

  // White at alpha 128/255.
  engine::Color normalFutureBgColor{1, 1, 1, 0.5019608f};
  engine::Color bossFutureBgColor{1, 1, 1, 0.5019608f};
  engine::Color bigBossFutureBgColor{1, 1, 1, 0.5019608f};
  float normalScale = 0.45f;
  float bossScale = 0.65f;
  float bigBossScale = 0.7f;
  engine::Color DotColor{1, 1, 1, 1};
};
