/*
 * Ties hooks and probes to the service's lifetime: each id the world returns is kept, so that the
 * destructor can hand it back for removal.
 */
#include "engine/world_service.h"

#include <utility>

namespace engine {

WorldService::~WorldService() {
  for (int id : hooks_) world_.RemoveFrameHook(id);
  for (int id : probes_) world_.RemovePendingWorkProbe(id);
}

void WorldService::AddFrameHook(FramePhase phase, std::function<void()> hook) {
  hooks_.push_back(world_.AddFrameHook(phase, std::move(hook)));
}

void WorldService::AddPendingWorkProbe(std::function<bool()> probe) {
  probes_.push_back(world_.AddPendingWorkProbe(std::move(probe)));
}

}  // namespace engine
