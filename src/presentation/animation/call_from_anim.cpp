/*
 * Routes animation events named InvokeFromAnim to the callback stored under their string
 * parameter, claiming them even when none is stored.
 */
#include "presentation/animation/call_from_anim.h"

#include "presentation/animation/clip_event_registry.h"

void CallFromAnim::InvokeFromAnim(const std::string& name) {
  presentation_detail::InvokeNamed(Callbacks, name);
}

bool CallFromAnim::ReceiveAnimationEvent(const engine::AnimationEvent& event) {
  if (event.functionName != "InvokeFromAnim") return false;
  InvokeFromAnim(event.stringParameter);
  return true;
}
