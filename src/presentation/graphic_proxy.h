// GraphicProxy: one colour write or colour tween for a list of UI graphics.
#pragma once

#include <vector>

#include "engine/object.h"
#include "engine/ui/graphic.h"
#include "presentation/color_proxy.h"

class GraphicProxy : public ColorProxy<GraphicProxy, engine::Graphic> {
 public:
  ~GraphicProxy() override;

  std::vector<engine::Ref<engine::Graphic>> GraphicComponents;

  const std::vector<engine::Ref<engine::Graphic>>& Targets() const { return GraphicComponents; }
};
