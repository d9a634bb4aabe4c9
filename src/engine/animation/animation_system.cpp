#include "engine/animation/animation_system.h"

#include <fmt/format.h>

#include <algorithm>
#include <exception>

#include "engine/type_name.h"
#include "engine/uncaught_error.h"

namespace engine {

AnimationSystem::AnimationSystem(World& world) : WorldService(world) {
  AddFrameHook(FramePhase::AfterUpdate, [this] { Step(); });
  AddPendingWorkProbe([this] { return Pending(); });
}

void AnimationSystem::AddEntry(Behaviour& behaviour, detail::Animated& animated) {
  for (const Entry& entry : entries_) {
    if (entry.behaviour.Get() == &behaviour) return;
  }
  entries_.push_back({Ref<Behaviour>(&behaviour), &animated});
}

void AnimationSystem::Remove(const Behaviour& component) {
  AnimationSystem* system = component.GetSceneObject().GetWorld().FindService<AnimationSystem>();
  if (system == nullptr) return;
  std::erase_if(system->entries_, [&](const Entry& entry) {
    return entry.behaviour.Get() == &component || entry.behaviour.Get() == nullptr;
  });
}

void AnimationSystem::Step() {
  // A snapshot: what is enabled during the pass joins the next one; what is disabled or destroyed during
  // it is skipped, since it is no longer active and enabled. The list is reused frame after frame (Step
  // runs only from the frame hook, and frames never nest).
  snapshot_.assign(entries_.begin(), entries_.end());
  struct ClearAfterwards {
    std::vector<Entry>& list;
    ~ClearAfterwards() { list.clear(); }
  } clear{snapshot_};
  const FrameClock& clock = GetWorld().Time();
  for (const Entry& entry : snapshot_) {
    Behaviour* behaviour = entry.behaviour.Get();
    if (behaviour == nullptr || behaviour->IsDestroying() || !behaviour->IsActiveAndEnabled()) continue;
    try {
      entry.animated->AdvanceAnimation(clock);
    } catch (...) {
      ReportUncaughtError(fmt::format("[engine] animation of {} on '{}'", TypeName(typeid(*behaviour)),
                                      behaviour->GetSceneObject().Name()),
                          std::current_exception());
    }
  }
}

bool AnimationSystem::Pending() const {
  return std::any_of(entries_.begin(), entries_.end(), [](const Entry& entry) {
    return entry.behaviour.Get() != nullptr && entry.animated->AnimationPending();
  });
}

}  // namespace engine
