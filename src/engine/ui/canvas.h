// A canvas: the root of a UI drawn together, placed among the others by its sorting order.
#pragma once

#include "engine/component.h"

namespace engine {

class Canvas : public Behaviour {
 public:
  ~Canvas() override;

  // A nested canvas follows its parent's sorting unless it overrides it.
  bool OverrideSorting() const { return override_sorting_; }
  void SetOverrideSorting(bool override) { override_sorting_ = override; }
  int SortingOrder() const { return sorting_order_; }
  void SetSortingOrder(int order) { sorting_order_ = order; }

 private:
  bool override_sorting_ = false;
  int sorting_order_ = 0;
};

}  // namespace engine
