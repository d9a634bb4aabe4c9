#include "presentation/renderer_group.h"

#include <string_view>

#include "engine/scene_object.h"
#include "engine/ui/material.h"

namespace {

constexpr std::string_view kTintColor = "_TintColor";

void SetAlphaOf(engine::Material& material, std::string_view property, float alpha) {
  if (!material.HasProperty(property)) return;
  engine::Color color = material.GetColor(property);
  color.a = alpha;
  material.SetColor(property, color);
}

}  // namespace

RendererGroup::~RendererGroup() = default;

void RendererGroup::OnEnable() {
  renderers.clear();
  for (engine::Renderer* renderer : GetSceneObject().GetComponentsInChildren<engine::Renderer>(false)) {
    renderers.emplace_back(renderer);
  }
  UpdateAlpha();
}

void RendererGroup::SetAlpha(float alpha) {
  _alpha = alpha;
  UpdateAlpha();
}

void RendererGroup::UpdateAlpha() {
  // Renderers destroyed since they were collected are passed over.
  for (const engine::Ref<engine::Renderer>& entry : renderers) {
    engine::Renderer* renderer = entry.Get();
    if (renderer == nullptr) continue;
    engine::Material* material = renderer->GetMaterial();
    if (material == nullptr) continue;
    SetAlphaOf(*material, engine::Material::kMainColor, _alpha);
    SetAlphaOf(*material, kTintColor, _alpha);
  }
}
