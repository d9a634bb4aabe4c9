/*
 * Holds the layers, states and clips that animators read while playing, without any playback state
 * of its own. A state stores factories for its behaviours, not instances, so that animators
 * sharing a controller do not share behaviour data. States are looked up by name within a layer,
 * and the index found is what an animator keeps.
 */
#include "engine/animation/animator_controller.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace engine {

void AnimatorState::SetSpeed(float speed) {
  if (!std::isfinite(speed)) {
    throw std::invalid_argument(
        fmt::format("AnimatorState::SetSpeed: state \"{}\" given {}; a speed is finite", name_, speed));
  }
  speed_ = speed;
}

AnimatorState& AnimatorState::AddBehaviour(BehaviourFactory factory) {
  // Rejected here, because calling an empty std::function would otherwise throw later, when an
  // animator makes its behaviours.
  if (!factory) {
    throw std::invalid_argument(
        fmt::format("AnimatorState::AddBehaviour: state \"{}\" given no factory", name_));
  }
  behaviours_.push_back(std::move(factory));
  return *this;
}

AnimatorController::AnimatorController(std::string name) : Object(std::move(name)) {}

AnimatorController::~AnimatorController() = default;

AnimatorControllerLayer& AnimatorController::AddLayer(std::string name) {
  layers_.push_back({std::move(name), {}, 0});
  // Growing a deque at its end keeps references to its elements valid, so this one outlives later
  // AddLayer calls.
  return layers_.back();
}

AnimatorState& AnimatorController::AddState(std::string name, std::shared_ptr<AnimationClip> motion,
                                            int layer) {
  // Only layer 0 is made on demand; asking for layer 1 of an empty controller throws below.
  if (layers_.empty() && layer == 0) AddLayer("Base Layer");
  if (layer < 0 || layer >= LayerCount()) {
    throw std::out_of_range(
        fmt::format("AnimatorController::AddState: controller \"{}\" has no layer {}", Name(), layer));
  }
  // FindState returns the first match, so a second state of the same name could not be reached by
  // name.
  if (FindState(layer, name) >= 0) {
    throw std::invalid_argument(
        fmt::format("AnimatorController::AddState: layer {} of controller \"{}\" has a state \"{}\" already",
                    layer, Name(), name));
  }
  std::deque<AnimatorState>& states = layers_[static_cast<std::size_t>(layer)].states;
  states.emplace_back(std::move(name), std::move(motion));
  return states.back();
}

int AnimatorController::FindState(int layer, std::string_view stateName) const {
  if (layer < 0 || layer >= LayerCount()) return -1;
  const std::deque<AnimatorState>& states = layers_[static_cast<std::size_t>(layer)].states;
  for (std::size_t i = 0; i < states.size(); ++i) {
    if (states[i].Name() == stateName) return static_cast<int>(i);
  }
  return -1;
}

std::vector<AnimationClip*> AnimatorController::AnimationClips() const {
  std::vector<AnimationClip*> clips;
  for (const AnimatorControllerLayer& layer : layers_) {
    for (const AnimatorState& state : layer.states) {
      AnimationClip* clip = state.Motion();
      // The linear search keeps the order of first use: states playing A, B and A give A, B.
      if (clip != nullptr && std::find(clips.begin(), clips.end(), clip) == clips.end())
        clips.push_back(clip);
    }
  }
  return clips;
}

}  // namespace engine
