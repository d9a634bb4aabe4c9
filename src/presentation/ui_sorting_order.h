// UISortingOrder: lifts its object's canvas and renderer to sorting order 15 before the first frame.
#pragma once

#include "engine/component.h"

class UISortingOrder : public engine::Behaviour {
 public:
  static constexpr int kSortingOrder = 15;

  ~UISortingOrder() override;

 protected:
  // A canvas also overrides its parents' sorting; an object with neither is left alone.
  void Start() override;
};
