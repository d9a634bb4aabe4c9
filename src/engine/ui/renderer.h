// A renderer: draws its object with a material, in a sorting order among the others.
#pragma once

#include <memory>

#include "engine/component.h"
#include "engine/ui/material.h"

namespace engine {

class Renderer : public Component {
 public:
  ~Renderer() override;

  int SortingOrder() const { return sorting_order_; }
  void SetSortingOrder(int order) { sorting_order_ = order; }

  // The material it shares with other renderers; changing it changes them all.
  Material* SharedMaterial() const { return shared_.Get(); }
  // Drops this renderer's own instance of the material before.
  void SetSharedMaterial(Material* material);
  // This renderer's own material: a copy of the shared one, named "<shared> (Instance)", made on the first
  // call and the same afterwards, so that changing it leaves the shared material and the other renderers
  // as they are. Null while there is no shared material.
  Material* GetMaterial();

 private:
  Ref<Material> shared_;
  std::unique_ptr<Material> instance_;
  int sorting_order_ = 0;
};

}  // namespace engine
