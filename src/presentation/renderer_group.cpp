/*
 * Gives one opacity to the materials of the renderers below a scene object. Enabling collects the
 * renderers and applies the stored alpha; SetAlpha stores a new one and writes it to that same
 * list, without collecting again.
 */
#include "presentation/renderer_group.h"

#include <string_view>
#include <vector>

#include "engine/scene_object.h"
#include "engine/ui/material.h"
#include "presentation/proxy_targets.h"

namespace {

constexpr std::string_view kTintColor = "_TintColor";

void SetAlphaOf(engine::Material& material, std::string_view property, float alpha) {
  if (!material.HasProperty(property)) return;
  // The colour is read first so that red, green and blue keep their values.
  engine::Color color = material.GetColor(property);
  color.a = alpha;
  material.SetColor(property, color);
}

}  // namespace

RendererGroup::~RendererGroup() = default;

void RendererGroup::OnEnable() {
  const std::vector<engine::Renderer*> found =
      GetSceneObject().GetComponentsInChildren<engine::Renderer>(false);
  // Replaces the previous list, so repeated enables do not pile up entries.
  renderers.assign(found.begin(), found.end());
  UpdateAlpha();
}

void RendererGroup::SetAlpha(float alpha) {
  _alpha = alpha;
  UpdateAlpha();
}

void RendererGroup::UpdateAlpha() {
  // Renderers destroyed since they were collected are passed over.
  presentation_detail::ForEachTarget(renderers, [alpha = _alpha](engine::Renderer& renderer) {
    engine::Material* material = renderer.GetMaterial();
    if (material == nullptr) return;
    SetAlphaOf(*material, engine::Material::kMainColor, alpha);
    SetAlphaOf(*material, kTintColor, alpha);
  });
}
