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

// Runs the callback of that name, when there is one; a copy of it, so that it may replace itself.
void InvokeNamed(const std::map<std::string, std::function<void()>>& callbacks, const std::string& name);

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
  // The clip that lookup finds on the target: the errors are logged without a target ("noTarget") or
  // without the clip ("noClip" followed by the name), and clip is then null.
  template <class Target, class Lookup>
  static bool FindClip(Target* target, const std::string& clipName, engine::AnimationClip*& clip,
                       const char* noTarget, const char* noClip, Lookup lookup) {
    clip = nullptr;
    if (target == nullptr) {
      LogError(noTarget);
      return false;
    }
    clip = lookup(*target);
    if (clip == nullptr) {
      LogError(noClip + clipName);
      return false;
    }
    return true;
  }

 private:
  static void LogError(const std::string& line);
};

}  // namespace presentation_detail
