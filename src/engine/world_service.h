// engine::WorldService: the base of a subsystem's state in one world, whose frame hooks and pending-work
// probes go with it.
#pragma once

#include <functional>
#include <vector>

#include "engine/world.h"

namespace engine {

// A service is made by World::Service<T>() on first use and destroyed with its world (see world.h);
// deriving from this base is how it takes part in the world's frames:
//
//   class Sounds : public engine::WorldService {
//    public:
//     explicit Sounds(engine::World& world) : WorldService(world) {
//       AddFrameHook(engine::FramePhase::Late, [this] { Mix(); });
//       AddPendingWorkProbe([this] { return Playing() > 0; });
//     }
//   };
//   Sounds& sounds = world.Service<Sounds>();
class WorldService {
 public:
  explicit WorldService(World& world) : world_(world) {}
  // Removes every hook and probe added through this service.
  virtual ~WorldService();
  WorldService(const WorldService&) = delete;
  WorldService& operator=(const WorldService&) = delete;

  World& GetWorld() const { return world_; }

 protected:
  // Runs hook in this phase of every frame from the next one on, until the service goes.
  void AddFrameHook(FramePhase phase, std::function<void()> hook);
  // Counts as pending work of the world while probe answers true, until the service goes.
  void AddPendingWorkProbe(std::function<bool()> probe);

 private:
  World& world_;
  std::vector<int> hooks_;
  std::vector<int> probes_;
};

}  // namespace engine
