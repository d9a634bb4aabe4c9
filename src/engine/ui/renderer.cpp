/*
 * Copies the shared material when the renderer's own is first asked for.
 */
#include "engine/ui/renderer.h"

namespace engine {

Renderer::~Renderer() = default;

void Renderer::SetSharedMaterial(Material* material) {
  shared_ = material;
  // Ends pointers from earlier GetMaterial calls, even when the same material is set again.
  instance_.reset();
}

Material* Renderer::GetMaterial() {
  if (!instance_) {
    Material* shared = shared_.Get();
    if (shared == nullptr) return nullptr;
    instance_ = std::make_unique<Material>(*shared, shared->Name() + " (Instance)");
  }
  return instance_.get();
}

}  // namespace engine
