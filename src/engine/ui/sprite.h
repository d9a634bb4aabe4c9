// A sprite asset: the picture a UI image draws. Nothing is drawn here, so a sprite is its name.
#pragma once

#include "engine/object.h"

namespace engine {

class Sprite : public Object {
 public:
  using Object::Object;
  ~Sprite() override;
};

}  // namespace engine
