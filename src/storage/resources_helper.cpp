/*
 * Looks up the selected option and, on waking, records the instance before asking for its own
 * destruction.
 */
#include "storage/resources_helper.h"

#include <fmt/format.h>

#include <stdexcept>

#include "engine/world.h"

const std::string& ResourcesHelper::Impl() const {
  // With three options, 0 to 2 pass; -1 and 3 throw.
  if (selected < 0 || static_cast<std::size_t>(selected) >= options.size()) {
    throw std::out_of_range(fmt::format("ResourcesHelper.Impl: selected is {}, but there are {} options",
                                        selected, options.size()));
  }
  return options[static_cast<std::size_t>(selected)];
}

void ResourcesHelper::Awake() {
  Instance = this;
  GetSceneObject().GetWorld().Destroy(GetSceneObject());
}
