/*
 * Ties callbacks to moments in clips through a string key. Register stores the action under the
 * key made from clip name and time and puts an event carrying that key into the clip; when the
 * event arrives, ReceiveAnimationEvent hands the key to OnPlayingDo, which runs the callback. A
 * copy of each added event stays in the cache, so that RemoveAddedEvents can pick them out of a
 * clip by equality.
 */
#include "presentation/animation/clip_event_registry.h"

#include <algorithm>
#include <utility>

#include "engine/log.h"
#include "presentation/animation/animation_event_key.h"

namespace presentation_detail {

namespace {

constexpr const char* kEventTarget = "OnPlayingDo";

// Both run, the earlier first, as subscribers of one callback do.
std::function<void()> Combined(std::function<void()> first, std::function<void()> then) {
  if (!first) return then;
  if (!then) return first;
  return [first = std::move(first), then = std::move(then)] {
    first();
    then();
  };
}

}  // namespace

void InvokeNamed(const std::map<std::string, std::function<void()>>& callbacks, const std::string& name) {
  auto found = callbacks.find(name);
  if (found == callbacks.end() || !found->second) return;
  const std::function<void()> callback = found->second;
  callback();
}

void ClipEventRegistry::OnPlayingDo(const std::string& id) {
  InvokeNamed(animaEvents, id);
}

void ClipEventRegistry::LogError(const std::string& line) {
  engine::Log::Error(line);
}

bool ClipEventRegistry::ReceiveAnimationEvent(const engine::AnimationEvent& event) {
  if (event.functionName != kEventTarget) return false;
  OnPlayingDo(event.stringParameter);
  return true;
}

void ClipEventRegistry::Register(std::function<void()> action, engine::AnimationClip& clip,
                                 const std::string& clipName, float actionTime) {
  const float time = actionTime < 0 ? clip.Length() : actionTime;
  std::string key = AnimationEventKey(clipName, time);
  // The key is copied into the map here, which leaves it intact to be moved into the event below.
  auto [at, added] = animaEvents.try_emplace(key);
  at->second = Combined(std::move(at->second), std::move(action));
  // One event per key is enough: a second one in the clip would run the combined callback twice.
  if (!added) return;
  engine::AnimationEvent event{kEventTarget, time, std::move(key)};
  clip.AddEvent(event);
  animationEventsCache.push_back(std::move(event));
}

void ClipEventRegistry::RemoveAddedEvents(engine::AnimationClip& clip) const {
  std::vector<engine::AnimationEvent> events = clip.Events();
  std::erase_if(events, [this](const engine::AnimationEvent& event) {
    return std::find(animationEventsCache.begin(), animationEventsCache.end(), event) !=
           animationEventsCache.end();
  });
  clip.SetEvents(std::move(events));
}

}  // namespace presentation_detail
