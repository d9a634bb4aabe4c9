/*
 * Passes a colour, a uniform scale or a sprite straight on to the engine objects; the setters keep
 * no state and can be called in any order.
 */
#include "presentation/map_level_future_bg_tool.h"

#include "engine/transform.h"
#include "presentation/proxy_targets.h"

MapLevelFutureBgTool::~MapLevelFutureBgTool() = default;

void MapLevelFutureBgTool::ChangeFutureBgColor(engine::Color color) {
  if (engine::Graphic* background = FutureBg.Get()) background->SetColor(color);
}

void MapLevelFutureBgTool::ChangeScale(float scale) {
  GetTransform().SetLocalScale({scale, scale, scale});
}

void MapLevelFutureBgTool::ChangeIcon(engine::Sprite* tex) {
  presentation_detail::ForEachTarget(icons, [tex](engine::Image& icon) { icon.SetSprite(tex); });
}
