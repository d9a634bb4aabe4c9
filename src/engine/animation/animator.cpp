/*
 * Plays one controller state per layer and calls the behaviours attached to the states. Play and
 * EnterDefaultStates only leave a request in the layer's `entering`; Evaluate, reached from the
 * frame hook or from Update, carries it out through EvaluateLayer and then moves the time.
 * Behaviours and event receivers are arbitrary code that may call Play, swap the controller or
 * destroy the animator in the middle of a step. The layer's `moves` counter, a Ref to the animator
 * and a held controller pointer let a running step notice this and stop.
 */
#include "engine/animation/animator.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "engine/animation/clip_playback.h"
#include "engine/log.h"
#include "engine/scene_object.h"
#include "engine/type_name.h"
#include "engine/uncaught_error.h"

namespace engine {

Animator::~Animator() = default;

void Animator::SetRuntimeAnimatorController(std::shared_ptr<AnimatorController> controller) {
  controller_ = std::move(controller);
  // Drops the old behaviour instances and the playing states together, so the old states get no
  // OnStateExit. With a null controller the list simply stays empty.
  layers_.clear();
  EnterDefaultStates();
}

void Animator::SetSpeed(float speed) {
  if (!std::isfinite(speed)) {
    throw std::invalid_argument(
        fmt::format("Animator::SetSpeed: '{}' given {}; a speed is finite", Name(), speed));
  }
  speed_ = speed;
}

// Brings layers_ up to the size of the controller, which code that indexes layers_ relies on. It
// only appends: with instances for two of three states, just the third state's factories run, and
// existing instances keep their data. A factory added to a state already handled here is not run
// until the controller is set again.
void Animator::MakeBehaviours() {
  if (!controller_) return;
  const auto& layers = controller_->Layers();
  if (layers_.size() < layers.size()) layers_.resize(layers.size());
  for (std::size_t l = 0; l < layers.size(); ++l) {
    auto& behaviours = layers_[l].behaviours;
    const auto& states = layers[l].states;
    for (std::size_t s = behaviours.size(); s < states.size(); ++s) {
      std::vector<std::shared_ptr<StateMachineBehaviour>> made;
      for (const auto& factory : states[s].Behaviours()) made.push_back(factory());
      behaviours.push_back(std::move(made));
    }
  }
}

void Animator::EnterDefaultStates() {
  if (!controller_) return;
  // The controller may have gained layers since the animator last looked.
  MakeBehaviours();
  const auto& layers = controller_->Layers();
  for (std::size_t l = 0; l < layers.size(); ++l) {
    Layer& layer = layers_[l];
    // Counts as a move even for a layer without states, so that a step in progress on this layer
    // gives up.
    ++layer.moves;
    const int count = static_cast<int>(layers[l].states.size());
    if (count == 0) {
      layer.entering.reset();
    } else {
      // An out-of-range default is pulled to the nearest state: of three states, 5 enters state 2
      // and -1 enters state 0.
      layer.entering = Entering{std::clamp(layers[l].defaultState, 0, count - 1), 0};
    }
  }
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
  int found = -1;
  int layerIndex = layer;
  if (controller_) {
    if (layer < 0) {
      // The search ends at the first layer with a match, and layerIndex is left on that layer.
      for (int l = 0; l < controller_->LayerCount() && found < 0; ++l) {
        found = controller_->FindState(l, stateName);
        layerIndex = l;
      }
    } else {
      found = controller_->FindState(layer, stateName);
    }
  }
  if (found < 0) {
    Log::Warning(layer < 0
                     ? fmt::format("[engine] Animator.Play: '{}' has no state \"{}\"", Name(), stateName)
                     : fmt::format("[engine] Animator.Play: '{}' has no state \"{}\" on layer {}", Name(),
                                   stateName, layer));
    return;
  }
  MakeBehaviours();
  Layer& target = layers_[static_cast<std::size_t>(layerIndex)];
  if (normalizedTime == kNoStartTime) {
    // A pending request counts as the layer's state. If A plays while B is waiting, Play("A")
    // replaces the request and A is entered afresh at 0; if A plays and nothing waits, the call
    // returns and A goes on undisturbed.
    const int next = target.entering ? target.entering->state : target.state;
    if (next == found) return;
    target.entering = Entering{found, 0};
  } else {
    const AnimationClip* clip = controller_->Layers()[static_cast<std::size_t>(layerIndex)]
                                    .states[static_cast<std::size_t>(found)]
                                    .Motion();
    // Layer times are in seconds, so 0.5 into a 4 s clip becomes 2. A state without a clip has
    // length 0.
    const double length = clip ? clip->Length() : 0;
    target.entering = Entering{found, static_cast<double>(normalizedTime) * length};
  }
  // Tells an evaluation already running on this layer that its state is out of date.
  ++target.moves;
}

void Animator::Update(float deltaTime) {
  if (!std::isfinite(deltaTime) || deltaTime < 0) {
    throw std::invalid_argument(fmt::format(
        "Animator::Update: '{}' given {} s; the time is a finite, non-negative number", Name(), deltaTime));
  }
  Evaluate(deltaTime);
}

bool Animator::HasState(int layer, std::string_view stateName) const {
  return controller_ && controller_->FindState(layer, stateName) >= 0;
}

// State -1, a layer that has entered nothing yet, gives a default info. The normalized time is not
// wrapped: 3 s into a 2 s clip is 1.5, and a clip of length 0 reports 0 instead of dividing by it.
AnimatorStateInfo Animator::InfoOf(int layer, int state, double time) const {
  AnimatorStateInfo info;
  if (state < 0) return info;
  const AnimatorState& s =
      controller_->Layers()[static_cast<std::size_t>(layer)].states[static_cast<std::size_t>(state)];
  info.name = s.Name();
  info.speed = s.Speed();
  if (const AnimationClip* clip = s.Motion()) {
    info.length = clip->Length();
    info.loop = clip->IsLooping();
    info.normalizedTime = info.length > 0 ? static_cast<float>(time / info.length) : 0.0f;
  }
  return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (layer < 0 || layer >= LayerCount()) {
    throw std::out_of_range(
        fmt::format("Animator::GetCurrentAnimatorStateInfo: '{}' has {} layers, not a layer {}", Name(),
                    LayerCount(), layer));
  }
  // The controller may have layers that no evaluation, Play or enabling has made records for yet.
  if (static_cast<std::size_t>(layer) >= layers_.size()) return {};
  const Layer& l = layers_[static_cast<std::size_t>(layer)];
  return InfoOf(layer, l.state, l.time);
}

template <class F>
void Animator::TellBehaviours(int layer, int state, const char* what, F&& call) {
  // Used only before the first call, since a call may clear or resize layers_ and leave this
  // reference dangling.
  const Layer& of = layers_[static_cast<std::size_t>(layer)];
  // Most states have no behaviours: then a frame builds no state info for them.
  if (of.behaviours[static_cast<std::size_t>(state)].empty()) return;
  const AnimatorStateInfo info = InfoOf(layer, state, of.time);
  // A copy, so that a behaviour may give the animator another controller.
  const auto behaviours = of.behaviours[static_cast<std::size_t>(state)];
  const Ref<Animator> self(this);
  for (const auto& held : behaviours) {
    if (!self) return;
    StateMachineBehaviour& behaviour = *held;
    // Caught per behaviour, so that one that throws does not keep the others from being told.
    try {
      call(behaviour, info);
    } catch (...) {
      ReportUncaughtError(fmt::format("[engine] {} of {} in state \"{}\" of '{}'", what,
                                      TypeName(typeid(behaviour)), info.name, Name()),
                          std::current_exception());
    }
  }
}

void Animator::Evaluate(float deltaTime) {
  if (!controller_) return;
  MakeBehaviours();
  // Keeps the controller alive while its states are being played, even if a callback replaces it;
  // the remaining layers are then left out of this evaluation.
  const std::shared_ptr<AnimatorController> controller = controller_;
  const Ref<Animator> self(this);
  for (int l = 0; l < controller->LayerCount(); ++l) {
    if (!self || controller_ != controller) return;
    EvaluateLayer(l, deltaTime);
  }
}

void Animator::EvaluateLayer(int index, float deltaTime) {
  const Ref<Animator> self(this);
  const std::shared_ptr<AnimatorController> controller = controller_;
  // Looked up anew each time, because a callback can make layers_ reallocate.
  auto layer = [&]() -> Layer& { return layers_[static_cast<std::size_t>(index)]; };
  auto unchanged = [&, moves = layer().moves] {
    // The order matters: members may be read only once self is known to be alive, and layers_ may
    // be indexed only while the controller is the same.
    return self && controller_ == controller && layer().moves == moves;
  };

  if (layer().entering) {
    const Entering entering = *layer().entering;
    // Cleared before any callback, so that a Play made from OnStateExit or OnStateEnter leaves a
    // request that survives until the next evaluation.
    layer().entering.reset();
    if (layer().state >= 0) {
      const int leaving = layer().state;
      TellBehaviours(index, leaving, "OnStateExit",
                     [&](StateMachineBehaviour& b, const AnimatorStateInfo& info) {
                       b.OnStateExit(*this, info, index);
                     });
      if (!unchanged()) return;
    }
    layer().state = entering.state;
    layer().time = entering.startTime;
    // Lets the first step meet an event lying exactly at the start time, such as one at 0.
    layer().inclusive = true;
    TellBehaviours(
        index, entering.state, "OnStateEnter",
        [&](StateMachineBehaviour& b, const AnimatorStateInfo& info) { b.OnStateEnter(*this, info, index); });
    if (!unchanged()) return;
  }
  if (layer().state < 0) return;

  const int state = layer().state;
  const AnimatorState& played =
      controller->Layers()[static_cast<std::size_t>(index)].states[static_cast<std::size_t>(state)];
  const double from = layer().time;
  // The speeds multiply: 0.5 s at animator speed 2 and state speed 1.5 moves 1.5 s. A negative
  // product plays backwards.
  const double to = from + static_cast<double>(deltaTime) * speed_ * played.Speed();
  const bool inclusive = layer().inclusive;
  // Both are stored before events go out: a receiver asking for the state info sees the time at
  // the end of the step, and the next step does not meet an event at its own starting point twice.
  layer().inclusive = false;
  layer().time = to;
  if (const std::shared_ptr<AnimationClip> clip = played.SharedMotion()) {
    for (const AnimationEvent& event : detail::EventsPassed(*clip, from, to, inclusive, clip->IsLooping())) {
      // Checked before each event, as the previous receiver may have moved the layer; the events
      // left over are then dropped.
      if (!unchanged()) return;
      SendAnimationEvent(GetSceneObject(), *clip, event);
    }
  }
  if (!unchanged()) return;
  TellBehaviours(index, state, "OnStateUpdate", [&](StateMachineBehaviour& b, const AnimatorStateInfo& info) {
    b.OnStateUpdate(*this, info, index);
  });
}

void Animator::OnEnable() {
  AnimationSystem::For(GetSceneObject().GetWorld()).Add(*this);
  // Forgetting the state makes enabling start over: the default state is entered without an
  // OnStateExit for the one that played before disabling. The behaviour instances are kept.
  for (Layer& layer : layers_) layer.state = -1;
  EnterDefaultStates();
}

void Animator::OnDisable() {
  AnimationSystem::Remove(*this);
}

void Animator::AdvanceAnimation(const FrameClock& clock) {
  // Only the source of the frame time differs; the animator's and the state's speed apply to both.
  Evaluate(update_mode_ == AnimatorUpdateMode::UnscaledTime ? clock.UnscaledDeltaTime() : clock.DeltaTime());
}

}  // namespace engine
