// A UI effect that shifts the hue, saturation and value of the colours of its element near a chosen one.
#pragma once

#include "engine/component.h"

namespace engine {

class HsvModifier : public Behaviour {
 public:
  ~HsvModifier() override;

  // How far from the chosen colour (0..1 of the hue circle) the shift still reaches.
  float range = 0.1f;
};

}  // namespace engine
