// What the property proxies share: writing one value to every target of a list.
#pragma once

#include <cstddef>
#include <vector>

#include "engine/object.h"

namespace presentation_detail {

// Calls write(target) for every entry in list order, skipping those never assigned or destroyed. By index,
// so that a write whose hooks change the list (an activation, say) leaves the walk safe.
template <class T, class F>
void ForEachTarget(const std::vector<engine::Ref<T>>& targets, F&& write) {
  for (std::size_t i = 0; i < targets.size(); ++i) {
    if (T* target = targets[i].Get()) write(*target);
  }
}

}  // namespace presentation_detail
