// LimitHeight: caps the height of its UI rectangle every frame.
#pragma once

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/rect_transform.h"

class LimitHeight : public engine::Behaviour {
 public:
  float maxHeight = 400;
  // The own UI rectangle, taken before the first frame.
  engine::Ref<engine::RectTransform> rectTransform;

  ~LimitHeight() override;

 protected:
  void Start() override;
  // A size-delta height above maxHeight becomes maxHeight; the width stays.
  void Update() override;
};
