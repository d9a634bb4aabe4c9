/*
 * Moves a timeline's time forward each frame and passes it to the registered listeners.
 * AdvanceAnimation adds the frame time, applies the wrap mode at the end and calls Evaluate, which
 * can also be called directly to show the current time without moving it. The animation system
 * drives this between OnEnable and OnDisable.
 */
#include "engine/animation/playable_director.h"

#include <fmt/format.h>

#include <cmath>
#include <stdexcept>

#include "engine/scene_object.h"

namespace engine {

TimelineAsset::TimelineAsset(std::string name, double duration) : Object(std::move(name)) {
  SetDuration(duration);
}

TimelineAsset::~TimelineAsset() = default;

void TimelineAsset::SetDuration(double seconds) {
  if (!std::isfinite(seconds) || seconds < 0) {
    throw std::invalid_argument(fmt::format(
        "TimelineAsset::SetDuration: timeline \"{}\" given {} s; a duration is finite and not negative",
        Name(), seconds));
  }
  duration_ = seconds;
}

PlayableDirector::~PlayableDirector() = default;

void PlayableDirector::SetTime(double seconds) {
  if (!std::isfinite(seconds)) {
    throw std::invalid_argument(
        fmt::format("PlayableDirector::SetTime: '{}' given {} s; a time is finite", Name(), seconds));
  }
  // Not limited to the duration: a time past the end is kept until the next playing step applies
  // the wrap mode.
  time_ = seconds;
}

void PlayableDirector::Play() {
  state_ = PlayState::Playing;
}

void PlayableDirector::Pause() {
  state_ = PlayState::Paused;
}

void PlayableDirector::Stop() {
  state_ = PlayState::Paused;
  time_ = 0;
}

void PlayableDirector::Evaluate() {
  // A copy: a listener may add or remove listeners.
  const std::vector<Listener> listeners = listeners_;
  // A listener may destroy the director, and time_ is then gone. While it lives, time_ is read for
  // each call, so a listener that sets the time changes what later ones receive.
  const Ref<PlayableDirector> self(this);
  for (const Listener& listener : listeners) {
    if (!self) return;
    listener.call(time_);
  }
}

int PlayableDirector::AddEvaluationListener(std::function<void(double)> listener) {
  const int id = next_listener_++;
  listeners_.push_back({id, std::move(listener)});
  return id;
}

void PlayableDirector::RemoveEvaluationListener(int id) {
  // An unknown id removes nothing. A listener removed during an evaluation is still called in it,
  // as Evaluate walks a copy.
  std::erase_if(listeners_, [id](const Listener& l) { return l.id == id; });
}

void PlayableDirector::OnEnable() {
  AnimationSystem::For(GetSceneObject().GetWorld()).Add(*this);
  // Play leaves the time alone, so a director enabled again goes on from where it was.
  if (play_on_awake_) Play();
}

void PlayableDirector::OnDisable() {
  AnimationSystem::Remove(*this);
}

void PlayableDirector::AdvanceAnimation(const FrameClock& clock) {
  if (state_ != PlayState::Playing || update_mode_ == DirectorUpdateMode::Manual) return;
  time_ +=
      update_mode_ == DirectorUpdateMode::UnscaledGameTime ? clock.UnscaledDeltaTime() : clock.DeltaTime();
  const double duration = Duration();
  if (time_ >= duration) {
    switch (wrap_mode_) {
      case DirectorWrapMode::Hold:
        // The state stays Playing, so listeners keep being told the duration every frame.
        time_ = duration;
        break;
      case DirectorWrapMode::Loop:
        // The overshoot carries into the next round: 9.5 s on a 4 s timeline becomes 1.5. A zero
        // duration is handled apart, since fmod by 0 gives NaN.
        time_ = duration > 0 ? std::fmod(time_, duration) : 0;
        break;
      case DirectorWrapMode::None:
        // The last moment is shown, then the director stops.
        time_ = duration;
        Evaluate();
        Stop();
        return;
    }
  }
  Evaluate();
}

bool PlayableDirector::AnimationPending() const {
  // Hold and Loop stay Playing past the end, so counting them would leave the world with pending
  // work for as long as they play.
  return state_ == PlayState::Playing && wrap_mode_ == DirectorWrapMode::None &&
         update_mode_ != DirectorUpdateMode::Manual;
}

}  // namespace engine
