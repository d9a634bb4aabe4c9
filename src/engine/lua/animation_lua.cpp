/*
 * Binds the engine's animation classes to Lua names, one Register function per family, all called
 * from RegisterEngineAnimationLua. Most entries pass a member function straight through; lambdas
 * step in where an overload must be picked, an optional argument needs a default, or a pointer
 * must become a shared one. Object and Behaviour, named here as base classes, are exported by
 * RegisterEngineLua. Clips and track entries cross through shared_from_this, so Lua and the engine
 * share one ownership count.
 */
#include "engine/lua/animation_lua.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/animation/animation_clip.h"
#include "engine/animation/animator.h"
#include "engine/animation/playable_director.h"
#include "engine/animation/skeletal_animation.h"
#include "engine/animation_curve.h"
#include "lua/exports.h"
#include "lua/function.h"

namespace {

using engine::AnimationClip;
using engine::TrackEntry;

// A clip handed over from Lua, as the shared asset it is.
std::shared_ptr<AnimationClip> Shared(AnimationClip* clip) {
  // shared_from_this joins the ownership that already exists; building a new shared_ptr from the
  // raw pointer would start a second count and delete the clip twice. It needs a clip already
  // owned by a shared_ptr. Null stays null, so a script can pass no clip.
  return clip ? clip->shared_from_this() : nullptr;
}

// A Lua listener of a track entry: it gets the entry as the shared value Lua holds entries as.
TrackEntry::Listener EntryListener(std::function<void(std::shared_ptr<TrackEntry>)> listener) {
  // The engine calls listeners with a plain reference, valid for the call; the wrapper turns it
  // into a shared_ptr, so a script may keep the entry after its listener returns. The Lua function
  // is moved into the closure and lives as long as the listener does.
  return [listener = std::move(listener)](TrackEntry& entry) { listener(entry.shared_from_this()); };
}

// GetCurrent can give null, which is passed on as an empty shared_ptr instead of being
// dereferenced.
std::shared_ptr<TrackEntry> SharedEntry(TrackEntry* entry) {
  return entry ? entry->shared_from_this() : nullptr;
}

// Keyframes are registered alongside the curve because a curve is constructed from a list of them
// and hands its keys back.
void RegisterCurves(lua::Exports& exports) {
  using engine::AnimationCurve;
  using engine::Keyframe;
  exports.Class<Keyframe>("Keyframe")
      .Constructor<>()
      .Constructor<float, float>()
      .Constructor<float, float, float, float>()
      .Field("time", &Keyframe::time)
      .Field("value", &Keyframe::value)
      .Field("inTangent", &Keyframe::inTangent)
      .Field("outTangent", &Keyframe::outTangent);
  // The "keys" lambda has no declared return type and so returns by value: Lua gets the keys
  // themselves, not a reference into the curve. There is no setter, so a script that wants other
  // keys constructs a new curve.
  exports.Class<AnimationCurve>("AnimationCurve")
      .Constructor<>()
      .Constructor<std::vector<Keyframe>>()
      .Method("Evaluate", &AnimationCurve::Evaluate)
      .Property("length", &AnimationCurve::Length)
      .Property("keys", [](const AnimationCurve& curve) { return curve.Keys(); });
}

void RegisterClips(lua::Exports& exports) {
  using engine::AnimationEvent;
  // Each mode is a getter for the engine's own enumerator, so no numeric value is repeated here
  // that could drift from the enum.
  exports.StaticClass("WrapMode")
      .StaticProperty("Default", [] { return engine::WrapMode::Default; })
      .StaticProperty("Once", [] { return engine::WrapMode::Once; })
      .StaticProperty("Loop", [] { return engine::WrapMode::Loop; })
      .StaticProperty("ClampForever", [] { return engine::WrapMode::ClampForever; });
  exports.Class<AnimationEvent>("AnimationEvent")
      .Constructor<>()
      .Field("functionName", &AnimationEvent::functionName)
      .Field("time", &AnimationEvent::time)
      .Field("stringParameter", &AnimationEvent::stringParameter);
  // "events" is read by value, so changing the list a script got leaves the clip as it was; the
  // script has to assign the whole list back or call AddEvent. "isLooping" has a getter only,
  // while "wrapMode" can be set.
  exports.Class<AnimationClip, engine::Object>("AnimationClip")
      .Property("length", &AnimationClip::Length, &AnimationClip::SetLength)
      .Property("wrapMode", &AnimationClip::GetWrapMode, &AnimationClip::SetWrapMode)
      .Property("isLooping", &AnimationClip::IsLooping)
      .Property(
          "events", [](const AnimationClip& clip) { return clip.Events(); }, &AnimationClip::SetEvents)
      .Method("AddEvent", &AnimationClip::AddEvent);
}

// Covers the legacy component and its per-clip states. A script reaches a state through GetState
// on the component and then sets its time, speed, weight or layer directly.
void RegisterLegacyAnimation(lua::Exports& exports) {
  using engine::Animation;
  using engine::AnimationState;
  // Clip() returns a reference, so "clip" takes its address and is never a null pointer. Name,
  // clip and length are read-only; the playback values have setters.
  exports.Class<AnimationState>("AnimationState")
      .Property("name", [](const AnimationState& s) { return s.Name(); })
      .Property("clip", [](const AnimationState& s) { return &s.Clip(); })
      .Property("length", &AnimationState::Length)
      .Property("time", &AnimationState::Time, &AnimationState::SetTime)
      .Property("normalizedTime", &AnimationState::NormalizedTime, &AnimationState::SetNormalizedTime)
      .Property("speed", &AnimationState::Speed, &AnimationState::SetSpeed)
      .Property("weight", &AnimationState::Weight, &AnimationState::SetWeight)
      .Property("layer", &AnimationState::Layer, &AnimationState::SetLayer)
      .Property("wrapMode", &AnimationState::GetWrapMode, &AnimationState::SetWrapMode)
      .Property("enabled", &AnimationState::Enabled, &AnimationState::SetEnabled);
  // Lua method names carry no C++ overloads, so "Play" and "Stop" take an optional name and pick
  // the overload at run time: Play("walk") calls a.Play("walk"), Play() calls a.Play(). IsPlaying
  // is split instead: the property asks about the whole component, the method about one named
  // clip. Clips coming from Lua go through Shared before the component takes them, and GetState
  // uses GetSharedState so that the script holds a share of the state.
  exports.Class<Animation, engine::Behaviour>("Animation")
      .Property("clip", &Animation::Clip, [](Animation& a, AnimationClip* clip) { a.SetClip(Shared(clip)); })
      .Property("playAutomatically", &Animation::PlayAutomatically, &Animation::SetPlayAutomatically)
      .Property("isPlaying", [](const Animation& a) { return a.IsPlaying(); })
      .Method("Play",
              [](Animation& a, std::optional<std::string> name) { return name ? a.Play(*name) : a.Play(); })
      .Method("Stop",
              [](Animation& a, std::optional<std::string> name) {
                // Tests whether a name was given, not what it holds: an empty string still goes to
                // the overload that takes a name.
                if (name) {
                  a.Stop(*name);
                } else {
                  a.Stop();
                }
              })
      .Method("IsPlaying", [](const Animation& a, const std::string& name) { return a.IsPlaying(name); })
      .Method("AddClip", [](Animation& a, AnimationClip* clip,
                            const std::string& name) { a.AddClip(Shared(clip), name); })
      .Method("RemoveClip", [](Animation& a, const std::string& name) { a.RemoveClip(name); })
      .Method("GetClip", [](const Animation& a, const std::string& name) { return a.GetClip(name); })
      .Method("GetClipCount", &Animation::GetClipCount)
      .Method("GetState", [](const Animation& a, const std::string& name) { return a.GetSharedState(name); });
}

// Binds the controller-driven animator. State information is exposed as a record of fields, and
// the animator's own members do the playing and stepping.
void RegisterAnimator(lua::Exports& exports) {
  using engine::Animator;
  using engine::AnimatorController;
  using engine::AnimatorStateInfo;
  exports.Class<AnimatorStateInfo>("AnimatorStateInfo")
      .Field("name", &AnimatorStateInfo::name)
      .Field("normalizedTime", &AnimatorStateInfo::normalizedTime)
      .Field("length", &AnimatorStateInfo::length)
      .Field("speed", &AnimatorStateInfo::speed)
      .Field("loop", &AnimatorStateInfo::loop)
      .Method("IsName",
              [](const AnimatorStateInfo& info, const std::string& name) { return info.IsName(name); });
  // The Lua name differs from the C++ one: scripts see AnimatorController as
  // "RuntimeAnimatorController", and changing the string here would break scripts that use that
  // name.
  exports.Class<AnimatorController, engine::Object>("RuntimeAnimatorController")
      .Property("animationClips", &AnimatorController::AnimationClips);
  exports.Class<Animator, engine::Behaviour>("Animator")
      .Property("runtimeAnimatorController", &Animator::RuntimeAnimatorController)
      .Property("speed", &Animator::Speed, &Animator::SetSpeed)
      .Property("layerCount", &Animator::LayerCount)
      .Method("Play",
              [](Animator& a, const std::string& state, std::optional<int> layer, std::optional<float> time) {
                // Omitted arguments become the values Animator::Play is given for "not specified":
                // Play("Idle") calls Play("Idle", -1, kNoStartTime), and Play("Idle", 0) keeps
                // layer 0. An explicit time of 0 is passed on as 0, distinct from no time at all.
                a.Play(state, layer.value_or(-1), time.value_or(Animator::kNoStartTime));
              })
      .Method("Update", [](Animator& a, float deltaTime) { a.Update(deltaTime); })
      .Method("HasState",
              [](const Animator& a, int layer, const std::string& state) { return a.HasState(layer, state); })
      .Method("GetCurrentAnimatorStateInfo", &Animator::GetCurrentAnimatorStateInfo);
}

// Binds the timeline asset and the director that plays it. Scripts can move the director's time
// and change its extrapolation mode, but its asset, duration and state are read-only from Lua.
void RegisterDirector(lua::Exports& exports) {
  using engine::PlayableDirector;
  using engine::TimelineAsset;
  exports.Class<TimelineAsset, engine::Object>("TimelineAsset")
      .Property("duration", &TimelineAsset::Duration);
  exports.Class<PlayableDirector, engine::Behaviour>("PlayableDirector")
      .Property("playableAsset", &PlayableDirector::PlayableAsset)
      .Property("duration", &PlayableDirector::Duration)
      .Property("time", &PlayableDirector::Time, &PlayableDirector::SetTime)
      .Property("state", &PlayableDirector::State)
      .Property("extrapolationMode", &PlayableDirector::ExtrapolationMode,
                &PlayableDirector::SetExtrapolationMode)
      .Property("playOnAwake", &PlayableDirector::PlayOnAwake, &PlayableDirector::SetPlayOnAwake)
      .Method("Play", &PlayableDirector::Play)
      .Method("Pause", &PlayableDirector::Pause)
      .Method("Resume", &PlayableDirector::Resume)
      .Method("Stop", &PlayableDirector::Stop)
      .Method("Evaluate", &PlayableDirector::Evaluate);
}

// Binds the skeletal runtime from the data upwards: skeleton data, track entries, the state that
// queues them, and the components that own a state.
void RegisterSkeletal(lua::Exports& exports) {
  using engine::SkeletalAnimation;
  using engine::SkeletalAnimationState;
  exports.Class<engine::SkeletonData, engine::Object>("SkeletonData")
      .Property("defaultMix", &engine::SkeletonData::DefaultMix, &engine::SkeletonData::SetDefaultMix)
      .Method("HasAnimation", [](const engine::SkeletonData& d, const std::string& name) {
        // Reduces the lookup to a boolean, so scripts can test for a name without the animation
        // itself crossing into Lua.
        return d.FindAnimation(name) != nullptr;
      });
  // Each of the three events has an add and a remove method. The add methods return what the
  // engine's own add returns, so the script receives it as well. The positions and durations are
  // read-only; loop, time scale and mix duration can be changed on a live entry.
  exports.Class<TrackEntry>("TrackEntry")
      .Property("animationName", [](const TrackEntry& e) { return e.AnimationName(); })
      .Property("animationDuration", &TrackEntry::AnimationDuration)
      .Property("trackIndex", &TrackEntry::TrackIndex)
      .Property("loop", &TrackEntry::Loop, &TrackEntry::SetLoop)
      .Property("timeScale", &TrackEntry::TimeScale, &TrackEntry::SetTimeScale)
      .Property("mixDuration", &TrackEntry::MixDuration, &TrackEntry::SetMixDuration)
      .Property("mixTime", &TrackEntry::MixTime)
      .Property("delay", &TrackEntry::Delay)
      .Property("trackTime", &TrackEntry::TrackTime)
      .Property("animationTime", &TrackEntry::AnimationTime)
      .Property("isComplete", &TrackEntry::IsComplete)
      .Method("AddStartListener",
              [](TrackEntry& e, std::function<void(std::shared_ptr<TrackEntry>)> f) {
                // The conversion is needed because Lua's function takes a shared entry while the
                // engine's listener takes a reference; moving f avoids copying the function
                // object.
                return e.AddStartListener(EntryListener(std::move(f)));
              })
      .Method("RemoveStartListener", &TrackEntry::RemoveStartListener)
      .Method("AddCompleteListener",
              [](TrackEntry& e, std::function<void(std::shared_ptr<TrackEntry>)> f) {
                return e.AddCompleteListener(EntryListener(std::move(f)));
              })
      .Method("RemoveCompleteListener", &TrackEntry::RemoveCompleteListener)
      .Method("AddEndListener",
              [](TrackEntry& e, std::function<void(std::shared_ptr<TrackEntry>)> f) {
                return e.AddEndListener(EntryListener(std::move(f)));
              })
      .Method("RemoveEndListener", &TrackEntry::RemoveEndListener);
  // SetAnimation and AddAnimation both return the entry they made, which is where a script
  // attaches its listeners. AddAnimation's delay may be left out and is then 0. GetCurrent goes
  // through SharedEntry because the engine returns a raw pointer that may be null.
  exports.Class<SkeletalAnimationState>("SkeletalAnimationState")
      .Property("timeScale", &SkeletalAnimationState::TimeScale, &SkeletalAnimationState::SetTimeScale)
      .Property("trackCount", &SkeletalAnimationState::TrackCount)
      .Method("SetAnimation", [](SkeletalAnimationState& s, int track, const std::string& name,
                                 bool loop) { return s.SetAnimation(track, name, loop); })
      .Method("AddAnimation",
              [](SkeletalAnimationState& s, int track, const std::string& name, bool loop,
                 std::optional<float> delay) { return s.AddAnimation(track, name, loop, delay.value_or(0)); })
      .Method("ClearTrack", &SkeletalAnimationState::ClearTrack)
      .Method("ClearTracks", &SkeletalAnimationState::ClearTracks)
      .Method("GetCurrent",
              [](const SkeletalAnimationState& s, int track) { return SharedEntry(s.GetCurrent(track)); })
      .Method("Update", &SkeletalAnimationState::Update);
  // "AnimationState" is capitalised, unlike the other properties, and scripts must spell it that
  // way. It hands out the shared state, whereas "skeletonDataAsset" passes on the plain pointer
  // from get(), which takes no share in ownership at this point.
  exports.Class<SkeletalAnimation, engine::Behaviour>("SkeletalAnimation")
      .Property("AnimationState", &SkeletalAnimation::SharedAnimationState)
      .Property("skeletonDataAsset", [](const SkeletalAnimation& s) { return s.SkeletonDataAsset().get(); })
      .Property("timeScale", &SkeletalAnimation::TimeScale, &SkeletalAnimation::SetTimeScale)
      .Property("valid", &SkeletalAnimation::IsValid)
      .Method("Initialize", [](SkeletalAnimation& s, std::optional<bool> overwrite) {
        // Initialize() without an argument means overwrite = false; a script has to pass true to
        // ask for overwriting.
        s.Initialize(overwrite.value_or(false));
      });
  // The scene and UI variants add no members of their own; they are registered so that Lua knows
  // both types, with SkeletalAnimation as their base. They come after it, so the base is already
  // registered.
  exports.Class<engine::SceneSkeletalAnimation, SkeletalAnimation>("SceneSkeletalAnimation");
  exports.Class<engine::UiSkeletalAnimation, SkeletalAnimation>("UiSkeletalAnimation");
}

}  // namespace

// The one entry point for this family of exports. Clips are registered before the legacy component
// and the animator, whose members hand clips out.
void RegisterEngineAnimationLua(lua::Exports& exports) {
  RegisterCurves(exports);
  RegisterClips(exports);
  RegisterLegacyAnimation(exports);
  RegisterAnimator(exports);
  RegisterDirector(exports);
  RegisterSkeletal(exports);
}
