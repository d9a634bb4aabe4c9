// RendererGroup: one opacity for every renderer below its scene object.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/ui/renderer.h"

// The lists are collected at each enable and at no other time: what is added, or shown, below the group
// afterwards takes the alpha from the next enable on.
class RendererGroup : public engine::Behaviour {
 public:
  ~RendererGroup() override;

  // Filled when enabled, not in the editor.
  std::vector<engine::Ref<engine::Renderer>> renderers;
  float _alpha = 1.0f;

  float Alpha() const { return _alpha; }
  // Stored, not clamped, and applied at once.
  void SetAlpha(float alpha);
  // The alpha of each listed renderer's own material: its main colour ("_Color") and its tint colour
  // ("_TintColor"), each when the material has it.
  void UpdateAlpha();

 protected:
  void OnEnable() override;
};
