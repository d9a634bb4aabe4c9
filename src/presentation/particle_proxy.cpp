/*
 * Fans one colour out to a list of particle systems, at once or over time. Each setter wraps the
 * colour in a constant gradient and writes it to the live systems; each tween calls the matching
 * setter, so both routes end in the same write.
 */
#include "presentation/particle_proxy.h"

#include "presentation/proxy_targets.h"
#include "presentation/target_tween.h"

using presentation_detail::ForEachTarget;
using presentation_detail::TweenOf;

ParticleProxy::~ParticleProxy() = default;

// A system destroyed since it was listed is passed over, as by the other proxies.
void ParticleProxy::SetStartColor(engine::Color color) {
  // Built once for the whole walk; the reference capture holds because ForEachTarget runs the
  // lambda before it returns.
  const engine::MinMaxGradient constant(color);
  ForEachTarget(ParticleComponents,
                [&constant](engine::ParticleSystem& system) { system.SetStartColor(constant); });
}

void ParticleProxy::SetColorOverTrail(engine::Color color) {
  const engine::MinMaxGradient constant(color);
  ForEachTarget(ParticleComponents,
                [&constant](engine::ParticleSystem& system) { system.SetTrailColorOverTrail(constant); });
}

tween::Tweener ParticleProxy::DOStartColor(engine::Color startValue, engine::Color endValue, float duration,
                                           bool ignoreTimeScale) {
  // Each step walks ParticleComponents anew, so list changes made mid-tween count from the next
  // step.
  return TweenOf(*this, startValue, endValue, duration, ignoreTimeScale,
                 [](ParticleProxy& proxy, engine::Color color) { proxy.SetStartColor(color); });
}

tween::Tweener ParticleProxy::DOColorOverTrail(engine::Color startValue, engine::Color endValue,
                                               float duration, bool ignoreTimeScale) {
  return TweenOf(*this, startValue, endValue, duration, ignoreTimeScale,
                 [](ParticleProxy& proxy, engine::Color color) { proxy.SetColorOverTrail(color); });
}
