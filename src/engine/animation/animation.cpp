/*
 * Runs a component's named states: Play and Stop switch them on and off, and their time moves only
 * in AdvanceAnimation, while the component is registered with the AnimationSystem between OnEnable
 * and OnDisable. Each step stores the state's new time, then sends the clip events it passed, and
 * stops a finished state last. Receivers may change states or destroy the component meanwhile, so
 * a frame walks a copy of states_, and a step goes on only while the state's moves_ count is
 * unchanged.
 */
#include "engine/animation/animation.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

#include "engine/animation/clip_playback.h"
#include "engine/log.h"
#include "engine/scene_object.h"

namespace engine {

Animation::~Animation() = default;

void Animation::SetClip(std::shared_ptr<AnimationClip> clip) {
  clip_ = std::move(clip);
  // An existing state of that name keeps its own clip, and Play(), which goes by name, then plays
  // that one.
  if (clip_ && !GetState(clip_->Name())) AddClip(clip_, clip_->Name());
}

AnimationState& Animation::AddClip(std::shared_ptr<AnimationClip> clip, std::string newName) {
  if (!clip) {
    throw std::invalid_argument(
        fmt::format("Animation::AddClip: no clip given for state \"{}\" on '{}'", newName, Name()));
  }
  auto state = std::make_shared<AnimationState>(std::move(newName), std::move(clip));
  for (auto& existing : states_) {
    if (existing->Name() == state->Name()) {
      // Replacing in place keeps the order of States(); the new state starts disabled at 0, even
      // if the old one was playing.
      existing = state;
      return *state;
    }
  }
  states_.push_back(state);
  return *state;
}

void Animation::RemoveClip(std::string_view stateName) {
  // clip_ stays set, so once the default clip's state is removed Play() warns and returns false.
  std::erase_if(states_, [&](const auto& state) { return state->Name() == stateName; });
}

AnimationClip* Animation::GetClip(std::string_view stateName) const {
  AnimationState* state = GetState(stateName);
  return state ? &state->Clip() : nullptr;
}

std::shared_ptr<AnimationState> Animation::GetSharedState(std::string_view stateName) const {
  for (const auto& state : states_) {
    if (state->Name() == stateName) return state;
  }
  return nullptr;
}

AnimationState* Animation::GetState(std::string_view stateName) const {
  return GetSharedState(stateName).get();
}

std::vector<AnimationState*> Animation::States() const {
  std::vector<AnimationState*> states;
  states.reserve(states_.size());
  for (const auto& state : states_) states.push_back(state.get());
  return states;
}

bool Animation::Play() {
  if (!clip_) {
    Log::Warning(fmt::format("[engine] Animation.Play: '{}' has no default clip", Name()));
    return false;
  }
  return Play(clip_->Name());
}

bool Animation::Play(std::string_view stateName) {
  std::shared_ptr<AnimationState> played = GetSharedState(stateName);
  if (!played) {
    Log::Warning(
        fmt::format("[engine] Animation.Play: '{}' has no animation state \"{}\"", Name(), stateName));
    return false;
  }
  for (const auto& state : states_) {
    // Only enabled states are rewound, so one paused with SetEnabled(false) keeps its time.
    if (state != played && state->Layer() == played->Layer() && state->Enabled()) state->StopAndRewind();
  }
  played->SetEnabled(true);
  return true;
}

void Animation::Stop() {
  for (const auto& state : states_) state->StopAndRewind();
}

void Animation::Stop(std::string_view stateName) {
  if (AnimationState* state = GetState(stateName)) state->StopAndRewind();
}

bool Animation::IsPlaying() const {
  return std::any_of(states_.begin(), states_.end(), [](const auto& state) { return state->Enabled(); });
}

bool Animation::IsPlaying(std::string_view stateName) const {
  AnimationState* state = GetState(stateName);
  return state != nullptr && state->Enabled();
}

void Animation::OnEnable() {
  AnimationSystem::For(GetSceneObject().GetWorld()).Add(*this);
  if (play_automatically_ && clip_) Play();
}

void Animation::OnDisable() {
  AnimationSystem::Remove(*this);
  Stop();
}

void Animation::AdvanceAnimation(const FrameClock& clock) {
  // Only a playing state's step can change the states, so a component with none playing (most, most of
  // the time) has nothing to copy.
  if (!IsPlaying()) return;
  // Turns null if a receiver destroys this component, so it is tested before any member is used
  // again.
  const Ref<Animation> self(this);
  const std::vector<std::shared_ptr<AnimationState>> snapshot = states_;
  for (const auto& state : snapshot) {
    if (!self || !IsActiveAndEnabled()) return;
    if (state->Enabled()) Advance(*state, clock.DeltaTime());
  }
}

void Animation::Advance(AnimationState& state, float deltaTime) {
  const Ref<Animation> self(this);
  const std::uint64_t moves = state.moves_;
  const bool inclusive = state.from_inclusive_;
  // Cleared before the events go out, so that a receiver's SetTime can set it again for the next
  // step.
  state.from_inclusive_ = false;

  const double length = state.Length();
  const double step = static_cast<double>(deltaTime) * state.Speed();
  const double from = state.time_;
  double to = from + step;
  const WrapMode mode = state.GetWrapMode();
  bool ends = false;
  if (mode != WrapMode::Loop) {
    // With length 2, time 1.9 and a step of 0.2, a Loop goes on to 2.1, while Once and
    // ClampForever are held at 2 and only Once ends. A zero step ends a state only if its clip has
    // no length.
    if (step >= 0 && to >= length) {
      to = length;
      ends = mode == WrapMode::Once && (step > 0 || length == 0);
    } else if (step < 0 && to <= 0) {
      to = 0;
      ends = mode == WrapMode::Once;
    }
  }
  // Stored before the events are sent, so that a time set by a receiver is not overwritten.
  state.time_ = to;
  const std::vector<AnimationEvent> events =
      detail::EventsPassed(state.Clip(), from, to, inclusive, mode == WrapMode::Loop);
  for (const AnimationEvent& event : events) {
    if (!self || state.moves_ != moves) return;
    SendAnimationEvent(GetSceneObject(), state.Clip(), event);
  }
  if (ends && self && state.moves_ == moves) state.StopAndRewind();
}

bool Animation::AnimationPending() const {
  // Loop and ClampForever go on until something stops them, so they do not count as pending, nor
  // does a state at speed 0.
  return std::any_of(states_.begin(), states_.end(), [](const auto& state) {
    return state->Enabled() && state->Speed() != 0 && state->GetWrapMode() == WrapMode::Once;
  });
}

}  // namespace engine
