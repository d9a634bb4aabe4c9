/*
 * Delivers one animation event to the components of an object. The receivers are gathered first
 * and then called one by one, so a component that a receiver adds during the delivery does not get
 * this event. A single receiver that accepts it or throws is enough to count it as received.
 */
#include "engine/animation/animation_event.h"

#include <fmt/format.h>

#include <exception>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/component.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/type_name.h"
#include "engine/uncaught_error.h"

namespace engine {

void SendAnimationEvent(SceneObject& object, const AnimationClip& clip, const AnimationEvent& event) {
  // Refs, so that a receiver that destroys another one (or the object) is seen doing so.
  std::vector<Ref<Component>> receivers;
  for (Component* component : object.GetComponents<Component>()) {
    if (dynamic_cast<AnimationEventReceiver*>(component) != nullptr) receivers.emplace_back(component);
  }
  bool received = false;
  for (const Ref<Component>& ref : receivers) {
    Component* component = ref.Get();
    // Destroyed by an earlier receiver of this same event.
    if (component == nullptr) continue;
    try {
      if (dynamic_cast<AnimationEventReceiver&>(*component).ReceiveAnimationEvent(event)) received = true;
    } catch (...) {
      // A receiver that threw did take the event, so the error about a missing receiver must not
      // be logged as well.
      received = true;
      ReportUncaughtError(
          fmt::format("[engine] animation event \"{}\" of clip \"{}\" on {} of '{}'", event.functionName,
                      clip.Name(), TypeName(typeid(*component)), object.Name()),
          std::current_exception());
    }
  }
  if (!received) {
    Log::Error(fmt::format("[engine] animation event \"{}\" of clip \"{}\" at {} s has no receiver on '{}'",
                           event.functionName, clip.Name(), event.time, object.Name()));
  }
}

}  // namespace engine
