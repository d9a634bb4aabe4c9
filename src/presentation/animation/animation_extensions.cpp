/*
 * Stores callbacks by name in the CallFromAnim that sits beside an animation component, and lists
 * a legacy animation's state names. The public overloads differ only in component type and in
 * whether a name is given; all of them end in SetCallback().
 */
#include "presentation/animation/animation_extensions.h"

#include <stdexcept>
#include <utility>

#include "presentation/animation/call_from_anim.h"

namespace {

// The Lua binding in animation_lua.cpp spells out the same name for calls without one, so the two
// have to change together.
constexpr const char* kDefaultName = "default";

// Takes the common base Component, so one body serves both Animation and Animator; a null pointer
// of either type arrives as null and throws.
void SetCallback(engine::Component* anim, const std::string& name, std::function<void()> callback) {
  if (anim == nullptr) {
    throw std::invalid_argument("AnimationExtensions.WithCallback: no animation component given");
  }
  // Indexing the map adds a new name or overwrites an existing one. Without a CallFromAnim the
  // callback is dropped and the caller is not told.
  if (auto* calls = anim->GetComponent<CallFromAnim>()) calls->Callbacks[name] = std::move(callback);
}

}  // namespace

engine::Animation* AnimationExtensions::WithCallback(engine::Animation* anim, const std::string& name,
                                                     std::function<void()> callback) {
  SetCallback(anim, name, std::move(callback));
  return anim;
}

engine::Animation* AnimationExtensions::WithCallback(engine::Animation* anim,
                                                     std::function<void()> callback) {
  return WithCallback(anim, kDefaultName, std::move(callback));
}

engine::Animator* AnimationExtensions::WithCallback(engine::Animator* anim, const std::string& name,
                                                    std::function<void()> callback) {
  SetCallback(anim, name, std::move(callback));
  return anim;
}

engine::Animator* AnimationExtensions::WithCallback(engine::Animator* anim, std::function<void()> callback) {
  return WithCallback(anim, kDefaultName, std::move(callback));
}

std::vector<std::string> AnimationExtensions::GetClipNameList(engine::Animation* anim) {
  if (anim == nullptr) throw std::invalid_argument("AnimationExtensions.GetClipNameList: no animation given");
  std::vector<std::string> names;
  // These are state names, not the names of the clips the states play.
  for (const engine::AnimationState* state : anim->States()) names.push_back(state->Name());
  return names;
}
