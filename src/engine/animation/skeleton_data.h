// The data of a skeleton for the skeletal animation runtime: its animations by name, with their durations.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/object.h"

namespace engine {

struct SkeletonAnimationInfo {
  std::string name;
  float duration = 0;  // seconds of one pass
};

class SkeletonData : public Object {
 public:
  explicit SkeletonData(std::string name = {});
  ~SkeletonData() override;

  // Throws std::invalid_argument for an empty name, one the skeleton has already, or a duration that is
  // negative or not finite.
  void AddAnimation(std::string name, float duration);
  const std::vector<SkeletonAnimationInfo>& Animations() const { return animations_; }
  // nullptr when the skeleton has no animation of that name.
  const SkeletonAnimationInfo* FindAnimation(std::string_view name) const;

  // The cross-fade an animation set on a track gets from the one it replaces; 0.2 s unless set.
  float DefaultMix() const { return default_mix_; }
  // Throws std::invalid_argument for a mix that is negative or not finite.
  void SetDefaultMix(float seconds);

 private:
  std::vector<SkeletonAnimationInfo> animations_;
  float default_mix_ = 0.2f;
};

}  // namespace engine
