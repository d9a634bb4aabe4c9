/*
 * Binds the animation helpers, event controls and rig player to Lua. Where C++ has overloads for
 * Animation and Animator, a local function takes the common Component, finds the actual type with
 * dynamic_cast and forwards to the matching overload. Arguments whose type depends on the call
 * arrive as lua::Ref and are converted once the form is known. Optional arguments arrive as
 * std::optional and get their defaults here.
 */
#include "presentation/animation/animation_lua.h"

#include <fmt/format.h>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/animation/animation.h"
#include "engine/animation/animator.h"
#include "engine/animation/playable_director.h"
#include "engine/animation/skeletal_animation_state.h"
#include "engine/component.h"
#include "lua/convert.h"
#include "lua/exports.h"
#include "lua/function.h"
#include "lua/ref.h"
#include "presentation/animation/animation_event_control.h"
#include "presentation/animation/animation_extensions.h"
#include "presentation/animation/animator_extension.h"
#include "presentation/animation/call_from_anim.h"
#include "presentation/animation/curve_asset.h"
#include "presentation/animation/rig_animator.h"

namespace {

// A value handed over from Lua read as a C++ value of type V.
template <class V>
V Read(const lua::Ref& value) {
  // The conversion needs a Lua state, which is taken from the reference itself; the text says what
  // kind of value was being read.
  return value.As<V>(value.LiveState("a value from Lua"));
}

// Tests the value's own type and does not try a conversion, so a number is not taken for a name
// even though Lua can turn numbers into strings.
bool IsString(const lua::Ref& value) {
  return value.Type(value.LiveState("a value from Lua")) == LUA_TSTRING;
}

// Being noreturn, it may end a function that has to return a value, as WithCallback does below.
[[noreturn]] void NotAnAnimation(const char* operation) {
  throw std::invalid_argument(fmt::format("{}: expects an Animation or an Animator", operation));
}

// WithCallback(anim, callback) or WithCallback(anim, name, callback).
engine::Component* WithCallback(engine::Component* anim, const lua::Ref& nameOrCallback,
                                std::function<void()> callback) {
  // Stands for the form without a name and must equal kDefaultName in animation_extensions.cpp;
  // otherwise callbacks set from Lua and from C++ without a name would land under different keys.
  std::string name = "default";
  if (IsString(nameOrCallback)) {
    name = Read<std::string>(nameOrCallback);
  } else {
    // In the two-argument form the second value is the callback, so it replaces whatever the third
    // parameter received. In the named form the third parameter is used as it came.
    callback = Read<std::function<void()>>(nameOrCallback);
  }
  // Casting a null pointer yields null, so a missing component falls through both casts to the
  // null test below. It is told apart there from a component of the wrong type, and each gets its
  // own message.
  if (auto* animation = dynamic_cast<engine::Animation*>(anim)) {
    return AnimationExtensions::WithCallback(animation, name, std::move(callback));
  }
  if (auto* animator = dynamic_cast<engine::Animator*>(anim)) {
    return AnimationExtensions::WithCallback(animator, name, std::move(callback));
  }
  if (anim == nullptr)
    throw std::invalid_argument("AnimationExtensions.WithCallback: no animation component given");
  NotAnAnimation("AnimationExtensions.WithCallback");
}

// A null target is ignored, unlike in WithCallback, where it throws; a component of another type
// throws in both. Without a time, playback starts at 0.
void PlayWithTime(engine::Component* target, const std::string& clipName, std::optional<float> time) {
  if (target == nullptr) return;
  if (auto* animation = dynamic_cast<engine::Animation*>(target)) {
    AnimatorExtension::PlayWithTime(animation, clipName, time.value_or(0));
  } else if (auto* animator = dynamic_cast<engine::Animator*>(target)) {
    AnimatorExtension::PlayWithTime(animator, clipName, time.value_or(0));
  } else {
    NotAnAnimation("AnimatorExtension.PlayWithTime");
  }
}

// InnerPlay(animation, clipName, time) or InnerPlay(animator, clip, time).
void InnerPlay(engine::Component* target, const lua::Ref& clip, float time) {
  if (target == nullptr) return;
  if (auto* animation = dynamic_cast<engine::Animation*>(target)) {
    // The clip argument means different things for the two targets, a name here and a clip object
    // for the Animator. It is therefore read only after the target's type is known.
    AnimatorExtension::InnerPlay(animation, Read<std::string>(clip), time);
  } else if (auto* animator = dynamic_cast<engine::Animator*>(target)) {
    // A null clip plays nothing. The test is needed because the Animator overload is given the
    // clip by dereferencing it.
    if (engine::AnimationClip* played = Read<engine::AnimationClip*>(clip)) {
      AnimatorExtension::InnerPlay(animator, *played, time);
    }
  } else {
    NotAnAnimation("AnimatorExtension.InnerPlay");
  }
}

// Finds the state through AnimatorExtension, then asks the animation for the shared pointer of the
// same state, so that Lua holds a counted reference and not a bare pointer. The second lookup uses
// the found state's own name. With no state found the result is null and target is not
// dereferenced.
std::shared_ptr<engine::AnimationState> GetState(engine::Animation* target, const std::string& stateName) {
  engine::AnimationState* state = AnimatorExtension::GetState(target, stateName);
  return state ? target->GetSharedState(state->Name()) : nullptr;
}

}  // namespace

// Adds these classes and static functions to the given exports. Member pointers are used where the
// C++ signature suits Lua as it stands, lambdas and local functions where an overload must be
// chosen or a default filled in.
void RegisterPresentationAnimationLua(lua::Exports& exports) {
  exports.Class<CurveAsset, engine::Object>("CurveAsset").Field("curve", &CurveAsset::curve);

  exports.Class<CallFromAnim, engine::Behaviour>("CallFromAnim")
      .Field("Callbacks", &CallFromAnim::Callbacks)
      .Method("InvokeFromAnim", &CallFromAnim::InvokeFromAnim);

  // The one Lua name WithCallback covers all four C++ overloads; the local function sorts them out
  // by component type and by whether a string comes first.
  exports.StaticClass("AnimationExtensions")
      .Static("WithCallback", &WithCallback)
      .Static("GetClipNameList", &AnimationExtensions::GetClipNameList);

  using Legacy = engine::Animation*;
  // PlayWithTime and InnerPlay go to the local functions and accept both component types. Kill,
  // GetState, SetSpeed, GetSpeed and Pause take the legacy Animation only, and GetClip takes an
  // Animator.
  exports.StaticClass("AnimatorExtension")
      .Static("PlayWithTime", &PlayWithTime)
      .Static("InnerPlay", &InnerPlay)
      .Static("Kill",
              [](Legacy target, const std::string& clipName) { AnimatorExtension::Kill(target, clipName); })
      .Static("GetState", &GetState)
      .Static("SetSpeed", [](Legacy target, const std::string& clipName,
                             float speed) { AnimatorExtension::SetSpeed(target, clipName, speed); })
      .Static("GetSpeed",
              [](Legacy target, const std::string& clipName) {
                return AnimatorExtension::GetSpeed(target, clipName);
              })
      .Static("Pause", [](Legacy target, const std::string& clipName,
                          bool pause) { AnimatorExtension::Pause(target, clipName, pause); })
      .Static("GetClip",
              [](engine::Animator* animator, const std::string& clipName) {
                return AnimatorExtension::GetClip(animator, clipName);
              })
      .Static("PlayFromStartSeconds", &AnimatorExtension::PlayFromStartSeconds)
      .Static("InnerPlayFromStartSeconds", &AnimatorExtension::InnerPlayFromStartSeconds);

  // Not on the export list: Lua reaches the event controls as it would through reflection.
  exports.Class<AnimationEventControl, engine::Behaviour>("AnimationEventControl")
      .Field("NeedSetAnimation", &AnimationEventControl::NeedSetAnimation)
      .Method("AddAnimationEvent",
              [](AnimationEventControl& c, std::function<void()> action, const std::string& clipName,
                 std::optional<float> time) {
                // A default argument in C++ does not reach a call from Lua, so the header's -1,
                // which means the clip's end, is repeated here. A change to the default has to be
                // made in both places.
                c.AddAnimationEvent(std::move(action), clipName, time.value_or(-1));
              })
      .Method("ClearAnimatorEvent", &AnimationEventControl::ClearAnimatorEvent)
      .Method("OnPlayingDo", &AnimationEventControl::OnPlayingDo)
      .Method("Play", &AnimationEventControl::Play)
      .Method("Kill", [](AnimationEventControl& c, const std::string& stateName,
                         std::optional<bool> complete) { c.Kill(stateName, complete.value_or(false)); });
  exports.Class<AnimatorEventControl, engine::Behaviour>("AnimatorEventControl")
      .Field("NeedSetAnimator", &AnimatorEventControl::NeedSetAnimator)
      .Method("AddAnimatorEvent",
              [](AnimatorEventControl& c, std::function<void()> action, const std::string& clipName,
                 std::optional<float> time) {
                // Uses the same -1 for the clip's end as the legacy control above.
                c.AddAnimatorEvent(std::move(action), clipName, time.value_or(-1));
              })
      .Method("ClearAnimatorEvent", &AnimatorEventControl::ClearAnimatorEvent)
      .Method("OnPlayingDo", &AnimatorEventControl::OnPlayingDo)
      .Method("Play", [](AnimatorEventControl& c, const std::string& stateName, std::optional<int> layer,
                         std::optional<float> time) {
        // Both defaults repeat those of the header: layer -1 for the first layer holding the
        // state, and kNoStartTime for no explicit start. Passing 0 instead would name a particular
        // layer and start time.
        c.Play(stateName, layer.value_or(-1), time.value_or(engine::Animator::kNoStartTime));
      });

  // Unlike the component classes here, this one is given a constructor, so scripts can create
  // entries themselves.
  exports.Class<AnimationData>("AnimationData")
      .Constructor<>()
      .Field("animationName", &AnimationData::animationName)
      .Field("loop", &AnimationData::loop)
      .Field("timeScale", &AnimationData::timeScale)
      .Field("hasTween", &AnimationData::hasTween);

  // The completion handler takes its track entry by reference, so the lambda passes on the very
  // entry it was given. The sequence and the current index are exposed as fields, so scripts can
  // reach them directly as well as through Replay and PlayNextAnimation.
  exports.Class<RigAnimator, engine::Behaviour>("RigAnimator")
      .Field("skeletonAnimation", &RigAnimator::skeletonAnimation)
      .Field("animationSequence", &RigAnimator::animationSequence)
      .Field("currentAnimationIndex", &RigAnimator::currentAnimationIndex)
      .Method("Replay", &RigAnimator::Replay)
      .Method("PlayNextAnimation", &RigAnimator::PlayNextAnimation)
      .Method("OnAnimationComplete",
              [](RigAnimator& rig, engine::TrackEntry& entry) { rig.OnAnimationComplete(entry); });
}
