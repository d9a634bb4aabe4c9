// engine::AnimationSystem: the world service that advances every playing animation component once a frame.
#pragma once

#include <vector>

#include "engine/component.h"
#include "engine/object.h"
#include "engine/time.h"
#include "engine/world.h"
#include "engine/world_service.h"

namespace engine {

namespace detail {
// What the animation components have in common for the system that steps them.
class Animated {
 public:
  virtual ~Animated() = default;
  // One frame of playback; the component reads the frame time it follows from the clock.
  virtual void AdvanceAnimation(const FrameClock& clock) = 0;
  // Playback that ends by itself is under way (a clip playing once, a timeline that stops at its end),
  // so the world has pending work.
  virtual bool AnimationPending() const { return false; }
};
}  // namespace detail

// Legacy animations, animators, timeline directors and skeletal animations take part while they are
// active and enabled: each adds itself when enabled and leaves when disabled. They advance in the
// AfterUpdate phase of every frame, after Update and the frame routines and before LateUpdate, in the
// order in which they were enabled; animation events and completion notifications are sent from there.
class AnimationSystem : public WorldService {
 public:
  explicit AnimationSystem(World& world);

  static AnimationSystem& For(World& world) { return world.Service<AnimationSystem>(); }

  template <class T>
  void Add(T& component) {
    AddEntry(component, component);
  }
  // Leaving a system that was never made does not make one.
  static void Remove(const Behaviour& component);

  int Count() const { return static_cast<int>(entries_.size()); }

 private:
  struct Entry {
    Ref<Behaviour> behaviour;
    detail::Animated* animated;
  };

  void AddEntry(Behaviour& behaviour, detail::Animated& animated);
  void Step();
  bool Pending() const;

  std::vector<Entry> entries_;
  std::vector<Entry> snapshot_;  // what Step walks
};

}  // namespace engine
