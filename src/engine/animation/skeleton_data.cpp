/*
 * Holds a skeleton's animations in the order they were added, and the default mix that track
 * entries take from it. Every check comes before the change it guards, so a call that throws
 * leaves the data as it was, and the names stay unique and not empty.
 */
#include "engine/animation/skeleton_data.h"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>

namespace engine {

SkeletonData::SkeletonData(std::string name) : Object(std::move(name)) {}

SkeletonData::~SkeletonData() = default;

void SkeletonData::AddAnimation(std::string name, float duration) {
  if (name.empty()) {
    throw std::invalid_argument(
        fmt::format("SkeletonData::AddAnimation: skeleton \"{}\": an animation needs a name", Name()));
  }
  if (FindAnimation(name) != nullptr) {
    throw std::invalid_argument(fmt::format(
        "SkeletonData::AddAnimation: skeleton \"{}\" has an animation \"{}\" already", Name(), name));
  }
  // A duration of 0 is allowed, so code that divides by a duration has to test for it.
  if (!std::isfinite(duration) || duration < 0) {
    throw std::invalid_argument(
        fmt::format("SkeletonData::AddAnimation: animation \"{}\" of skeleton \"{}\" given {} s; a duration "
                    "is finite and not negative",
                    name, Name(), duration));
  }
  animations_.push_back({std::move(name), duration});
}

const SkeletonAnimationInfo* SkeletonData::FindAnimation(std::string_view name) const {
  for (const SkeletonAnimationInfo& animation : animations_) {
    // The pointer leads into the vector, and a later AddAnimation may move the elements; copy the
    // info to keep it longer.
    if (animation.name == name) return &animation;
  }
  return nullptr;
}

void SkeletonData::SetDefaultMix(float seconds) {
  if (!std::isfinite(seconds) || seconds < 0) {
    throw std::invalid_argument(fmt::format(
        "SkeletonData::SetDefaultMix: skeleton \"{}\" given {} s; a mix is finite and not negative", Name(),
        seconds));
  }
  default_mix_ = seconds;
}

}  // namespace engine
