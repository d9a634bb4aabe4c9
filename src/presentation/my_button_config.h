// MyButtonConfig: the house values of button feedback, a configuration asset loaded by name.
#pragma once

#include <string>

#include "engine/animation_curve.h"
#include "engine/math.h"
#include "engine/object.h"

class MyButtonConfig : public engine::Object {
 public:
  // The name the buttons load it by from the application's resources.
  static constexpr const char* kCommonConfigName = "MyButtonCommonConfig";

  explicit MyButtonConfig(std::string name = kCommonConfigName) : engine::Object(std::move(name)) {}
  ~MyButtonConfig() override;

  engine::Vector3 scaleHover{1, 1, 1};
  engine::Vector3 scalePressed{1.1f, 1.1f, 1.1f};
  float scaleDuration = 0.1f;
  engine::AnimationCurve scaleAnimationCurve = engine::AnimationCurve::StraightRamp();
  engine::Vector3 offsetHover{0, 0, 0};
  engine::Vector3 offsetPressed{0, -5, 0};
  float offsetDuration = 0.1f;
  engine::AnimationCurve offsetAnimationCurve = engine::AnimationCurve::StraightRamp();

  // The application's "MyButtonCommonConfig". Without one, a warning the first time, and an asset of the
  // defaults above, which are the house values.
  static MyButtonConfig* LoadCommon();
};
