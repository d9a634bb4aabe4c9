/*
 * Connects the animation components to scene files. RegisterRecords describes the plain record
 * structs field by field, and the component properties take such records, turn them into assets
 * with the Make functions and hand those to the component. State behaviours are the exception: a
 * record holds only their names, which MakeController looks up in one table shared by the whole
 * program, so a behaviour has to be registered before a controller that names it is built.
 */
#include "engine/animation/animation_scene_types.h"

#include <fmt/format.h>

#include <map>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/animation/animator.h"
#include "engine/animation/playable_director.h"
#include "engine/animation/skeletal_animation.h"
#include "engine/scene/scene_types.h"

namespace engine {

namespace {

// The records of the assets, as a scene file writes them.
struct ClipRecord {
  std::string name;
  float length = 1;
  // Default becomes Once when MakeClip builds the clip, because AnimationClip::SetWrapMode stores
  // it so.
  WrapMode wrapMode = WrapMode::Default;
  std::vector<AnimationEvent> events;
};

struct StateRecord {
  std::string name;
  // Empty for a state without a clip; MakeController then passes nullptr as the motion.
  std::optional<ClipRecord> motion;
  float speed = 1;
  // Names registered with RegisterStateMachineBehaviour; an unknown one makes MakeController
  // throw.
  std::vector<std::string> behaviours;
};

struct LayerRecord {
  std::string name;
  int defaultState = 0;
  std::vector<StateRecord> states;
};

struct ControllerRecord {
  std::string name;
  std::vector<LayerRecord> layers;
};

struct TimelineRecord {
  std::string name;
  double duration = 0;
};

struct SkeletonRecord {
  std::string name;
  float defaultMix = 0.2f;
  std::vector<SkeletonAnimationInfo> animations;
};

// The table is a local static, built on the first call, so registering is possible even while
// other static objects are still being initialised.
std::map<std::string, AnimatorState::BehaviourFactory, std::less<>>& BehaviourTypes() {
  static std::map<std::string, AnimatorState::BehaviourFactory, std::less<>> types;
  return types;
}

// Each call makes a new clip, so two equal records never share one, and an event added to one clip
// later does not show up in the other. Throws std::invalid_argument when the clip refuses its
// length or an event.
std::shared_ptr<AnimationClip> MakeClip(const ClipRecord& record) {
  auto clip = std::make_shared<AnimationClip>(record.name, record.length, record.wrapMode);
  clip->SetEvents(record.events);
  return clip;
}

// Builds the layers in record order, each followed by its states. An exception on the way drops
// the half-built controller, so the caller gets a complete one or none.
std::shared_ptr<AnimatorController> MakeController(const ControllerRecord& record) {
  auto controller = std::make_shared<AnimatorController>(record.name);
  for (std::size_t l = 0; l < record.layers.size(); ++l) {
    const LayerRecord& layer = record.layers[l];
    // Copied as written, before the layer has any states, so no range check against them is made
    // here.
    controller->AddLayer(layer.name).defaultState = layer.defaultState;
    for (const StateRecord& state : layer.states) {
      // The record's position serves as the layer index: the states of the second record go to
      // layer 1. This relies on the new controller having no layers before the loop.
      AnimatorState& made = controller->AddState(state.name, state.motion ? MakeClip(*state.motion) : nullptr,
                                                 static_cast<int>(l));
      made.SetSpeed(state.speed);
      for (const std::string& name : state.behaviours) {
        // Looked up with find, since operator[] would add an empty factory under a misspelt name
        // instead of letting the error below report it.
        auto found = BehaviourTypes().find(name);
        if (found == BehaviourTypes().end()) {
          throw std::invalid_argument(
              fmt::format("animator state \"{}\": no state behaviour is named \"{}\"", state.name, name));
        }
        made.AddBehaviour(found->second);
      }
    }
  }
  return controller;
}

std::shared_ptr<SkeletonData> MakeSkeleton(const SkeletonRecord& record) {
  auto data = std::make_shared<SkeletonData>(record.name);
  data->SetDefaultMix(record.defaultMix);
  for (const SkeletonAnimationInfo& animation : record.animations)
    data->AddAnimation(animation.name, animation.duration);
  return data;
}

// The strings are the names used in scene files, so a member can be renamed freely but a string
// cannot without changing the files. Records that are nested in others come first: events before
// clips, clips before states, states before layers, layers before controllers.
void RegisterRecords(SceneTypes& types) {
  types.RecordType<AnimationEvent>("AnimationEvent")
      .Field("functionName", &AnimationEvent::functionName)
      .Field("time", &AnimationEvent::time)
      .Field("stringParameter", &AnimationEvent::stringParameter);
  types.RecordType<ClipRecord>("AnimationClip")
      .Field("name", &ClipRecord::name)
      .Field("length", &ClipRecord::length)
      .Field("wrapMode", &ClipRecord::wrapMode)
      .Field("events", &ClipRecord::events);
  types.RecordType<StateRecord>("AnimatorState")
      .Field("name", &StateRecord::name)
      .Field("motion", &StateRecord::motion)
      .Field("speed", &StateRecord::speed)
      .Field("behaviours", &StateRecord::behaviours);
  types.RecordType<LayerRecord>("AnimatorControllerLayer")
      .Field("name", &LayerRecord::name)
      .Field("defaultState", &LayerRecord::defaultState)
      .Field("states", &LayerRecord::states);
  types.RecordType<ControllerRecord>("AnimatorController")
      .Field("name", &ControllerRecord::name)
      .Field("layers", &ControllerRecord::layers);
  types.RecordType<TimelineRecord>("TimelineAsset")
      .Field("name", &TimelineRecord::name)
      .Field("duration", &TimelineRecord::duration);
  types.RecordType<SkeletonAnimationInfo>("SkeletonAnimation")
      .Field("name", &SkeletonAnimationInfo::name)
      .Field("duration", &SkeletonAnimationInfo::duration);
  types.RecordType<SkeletonRecord>("SkeletonData")
      .Field("name", &SkeletonRecord::name)
      .Field("defaultMix", &SkeletonRecord::defaultMix)
      .Field("animations", &SkeletonRecord::animations);
}

}  // namespace

void RegisterStateMachineBehaviour(std::string name, AnimatorState::BehaviourFactory factory) {
  // insert would keep the earlier factory when a name is registered twice; this puts the new one
  // in its place.
  BehaviourTypes().insert_or_assign(std::move(name), std::move(factory));
}

void RegisterAnimationSceneTypes(SceneTypes& types) {
  RegisterRecords(types);
  // The default clip, which also gets a state of its name, and further states each with a clip.
  types.ComponentType<Animation>("Animation")
      .Property("clip", [](Animation& a, ClipRecord clip) { a.SetClip(MakeClip(clip)); })
      .Property("animations",
                [](Animation& a, std::vector<ClipRecord> clips) {
                  // AddClip replaces a state of the same name, while SetClip leaves one alone. If
                  // "clip" and this list both name "walk", the state therefore ends up with the
                  // list's clip, whichever property is applied first. Within the list, the last of
                  // two equal names wins.
                  for (const ClipRecord& clip : clips) a.AddClip(MakeClip(clip), clip.name);
                })
      .Property("playAutomatically", &Animation::SetPlayAutomatically);
  types.ComponentType<Animator>("Animator")
      .Property("runtimeAnimatorController",
                [](Animator& a, ControllerRecord controller) {
                  // The controller is built here, so an unknown behaviour name throws while the
                  // property is being set, before the component's present controller is touched.
                  a.SetRuntimeAnimatorController(MakeController(controller));
                })
      .Property("speed", &Animator::SetSpeed)
      .Property("updateMode", &Animator::SetUpdateMode);
  types.ComponentType<PlayableDirector>("PlayableDirector")
      .Property("playableAsset",
                [](PlayableDirector& d, TimelineRecord timeline) {
                  d.SetPlayableAsset(std::make_shared<TimelineAsset>(timeline.name, timeline.duration));
                })
      .Property("extrapolationMode", &PlayableDirector::SetExtrapolationMode)
      .Property("timeUpdateMode", &PlayableDirector::SetTimeUpdateMode)
      .Property("playOnAwake", &PlayableDirector::SetPlayOnAwake)
      .Property("initialTime", &PlayableDirector::SetTime);
  types.ComponentType<SkeletalAnimation>("SkeletalAnimation")
      .Property("skeletonDataAsset",
                [](SkeletalAnimation& s, SkeletonRecord data) { s.SetSkeletonDataAsset(MakeSkeleton(data)); })
      .Property("startingAnimation", &SkeletalAnimation::SetStartingAnimation)
      .Property("startingLoop", &SkeletalAnimation::SetStartingLoop)
      .Property("timeScale", &SkeletalAnimation::SetTimeScale)
      .Property("unscaledTime", &SkeletalAnimation::SetUnscaledTime);
  // These two name SkeletalAnimation as their base type and add no properties of their own here.
  types.ComponentType<SceneSkeletalAnimation, SkeletalAnimation>("SceneSkeletalAnimation");
  types.ComponentType<UiSkeletalAnimation, SkeletalAnimation>("UiSkeletalAnimation");
}

}  // namespace engine
