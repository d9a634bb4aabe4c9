#include "presentation/animation/call_from_anim.h"

void CallFromAnim::InvokeFromAnim(const std::string& name) {
  auto found = Callbacks.find(name);
  if (found == Callbacks.end() || !found->second) return;
  // A copy: the callback may replace itself.
  const std::function<void()> callback = found->second;
  callback();
}

bool CallFromAnim::ReceiveAnimationEvent(const engine::AnimationEvent& event) {
  if (event.functionName != "InvokeFromAnim") return false;
  InvokeFromAnim(event.stringParameter);
  return true;
}
