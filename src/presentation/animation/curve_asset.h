// CurveAsset: a configuration asset holding one animation curve, authored in the editor.
#pragma once

#include <string>

#include "engine/animation_curve.h"
#include "engine/object.h"

class CurveAsset : public engine::Object {
 public:
  explicit CurveAsset(std::string name = {}, engine::AnimationCurve curve = {});
  ~CurveAsset() override;

  engine::AnimationCurve curve;
};
