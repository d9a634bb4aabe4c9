// What the two animation event controls share: the callbacks by event key, the events they added to
// clips, and how both are added and taken out again.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animation_event.h"
#include "engine/component.h"

namespace presentation_detail {

class ClipEventRegistry : public engine::Behaviour, public engine::AnimationEventReceiver {
 public:
  // Event key to its callback, which may hold several subscribers run in the order they came.
  std::map<std::string, std::function<void()>> animaEvents;
  // The events this control added to clips.
  std::vector<engine::AnimationEvent> animationEventsCache;

  // The target of the events added: invokes the key's callback, when there is one.
  void OnPlayingDo(const std::string& id);

  bool ReceiveAnimationEvent(const engine::AnimationEvent& event) override;

 protected:
  // Registers action under the key of clipName and actionTime (the clip's length when negative): a key
  // registered already gets action as one more subscriber, a new one also gets its event "OnPlayingDo"
  // in the clip.
  void Register(std::function<void()> action, engine::AnimationClip& clip, const std::string& clipName,
                float actionTime);
  // Takes the events of the cache out of the clip, keeping the others in their order.
  void RemoveAddedEvents(engine::AnimationClip& clip) const;
};

}  // namespace presentation_detail
