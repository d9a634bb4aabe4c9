// Animation events: records in clips that call an operation of the playing object's components by name
// when playback passes their time.
#pragma once

#include <string>

namespace engine {

class AnimationClip;
class SceneObject;

struct AnimationEvent {
  std::string functionName;
  float time = 0;  // seconds into the clip
  std::string stringParameter;

  friend bool operator==(const AnimationEvent&, const AnimationEvent&) = default;
};

// What a component implements to be called by animation events. The engine has no reflection, so each
// receiver tells by the event's function name whether it has such an operation.
class AnimationEventReceiver {
 public:
  virtual ~AnimationEventReceiver() = default;
  // Runs the operation named event.functionName, with event.stringParameter when it takes a string;
  // false when this component has no operation of that name.
  virtual bool ReceiveAnimationEvent(const AnimationEvent& event) = 0;
};

// Calls the event on every receiver among the object's components, in component order, enabled or not;
// a receiver that throws is reported as an uncaught error and the others still get the event. When no
// component has the operation, an error naming the event, the clip and the object is logged.
void SendAnimationEvent(SceneObject& object, const AnimationClip& clip, const AnimationEvent& event);

}  // namespace engine
