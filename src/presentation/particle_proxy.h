// ParticleProxy: one write or tween of the start colour or the trail colour of a list of particle systems.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"
#include "engine/ui/particle_system.h"
#include "tween/tween.h"

// Every write makes the colour one constant colour, whatever form it had.
class ParticleProxy : public engine::Component {
 public:
  ~ParticleProxy() override;

  std::vector<engine::Ref<engine::ParticleSystem>> ParticleComponents;

  // The colour new particles are born with.
  void SetStartColor(engine::Color color);
  void SetStartColor32(engine::Color32 color) { SetStartColor(color); }
  // The colour over the trails.
  void SetColorOverTrail(engine::Color color);
  void SetColor32OverTrail(engine::Color32 color) { SetColorOverTrail(color); }

  // From startValue, whatever the systems show, to endValue.
  tween::Tweener DOStartColor(engine::Color startValue, engine::Color endValue, float duration,
                              bool ignoreTimeScale = false);
  tween::Tweener DOStartColor32(engine::Color32 startValue, engine::Color32 endValue, float duration,
                                bool ignoreTimeScale = false) {
    return DOStartColor(startValue, endValue, duration, ignoreTimeScale);
  }
  tween::Tweener DOColorOverTrail(engine::Color startValue, engine::Color endValue, float duration,
                                  bool ignoreTimeScale = false);
  tween::Tweener DOColor32OverTrail(engine::Color32 startValue, engine::Color32 endValue, float duration,
                                    bool ignoreTimeScale = false) {
    return DOColorOverTrail(startValue, endValue, duration, ignoreTimeScale);
  }
};
