// A UI group whose alpha multiplies the opacity of every UI element below it.
#pragma once

#include "engine/component.h"
#include "engine/math.h"

namespace engine {

class CanvasGroup : public Behaviour {
 public:
  ~CanvasGroup() override;

  float GetAlpha() const { return alpha_; }
  // An opacity: kept within 0..1.
  void SetAlpha(float alpha) { alpha_ = Mathf::Clamp01(alpha); }

 private:
  float alpha_ = 1;
};

}  // namespace engine
