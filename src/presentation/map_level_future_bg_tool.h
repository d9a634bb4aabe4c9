// MapLevelFutureBgTool: the colour, scale and icons of one level's background on the map.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/sprite.h"

class MapLevelFutureBgTool : public engine::Component {
 public:
  enum class LevelType : int { Normal = 0, Boss = 1, BigBoss = 2 };

  ~MapLevelFutureBgTool() override;

  LevelType levelType = LevelType::Normal;
  engine::Ref<engine::Graphic> FutureBg;
  std::vector<engine::Ref<engine::Image>> icons;

  // Missing targets are passed over.
  void ChangeFutureBgColor(engine::Color color);
  // The own local scale, the same on every axis.
  void ChangeScale(float scale);
  // The sprite of every icon, in list order.
  void ChangeIcon(engine::Sprite* tex);
};
