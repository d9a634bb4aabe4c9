// The timeline director: plays a timeline asset from a time, advanced once a frame, telling its listeners
// at every evaluation as the timeline's tracks would be told.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation_system.h"
#include "engine/component.h"
#include "engine/object.h"

namespace engine {

// A timeline: its length. What its tracks drive is whoever listens to the directors that play it.
class TimelineAsset : public Object {
 public:
  // Throws std::invalid_argument for a duration that is negative or not finite.
  explicit TimelineAsset(std::string name = {}, double duration = 0);
  ~TimelineAsset() override;

  double Duration() const { return duration_; }
  void SetDuration(double seconds);

 private:
  double duration_ = 0;
};

enum class PlayState { Paused, Playing };
// What happens at the timeline's end: hold the last moment (playing on), start again, or stop.
enum class DirectorWrapMode { Hold, Loop, None };
enum class DirectorUpdateMode { GameTime, UnscaledGameTime, Manual };

// While playing, every frame (see AnimationSystem) moves the time by the frame time and evaluates; at the
// end a Hold director stays at the duration, a Loop one wraps round, a None one stops. Manual directors
// move only when told (Evaluate after SetTime).
class PlayableDirector : public Behaviour, public detail::Animated {
 public:
  ~PlayableDirector() override;

  TimelineAsset* PlayableAsset() const { return asset_.get(); }
  void SetPlayableAsset(std::shared_ptr<TimelineAsset> asset) { asset_ = std::move(asset); }
  // The asset's duration; 0 without one.
  double Duration() const { return asset_ ? asset_->Duration() : 0; }

  double Time() const { return time_; }
  // Throws std::invalid_argument when not finite.
  void SetTime(double seconds);
  PlayState State() const { return state_; }
  DirectorWrapMode ExtrapolationMode() const { return wrap_mode_; }
  void SetExtrapolationMode(DirectorWrapMode mode) { wrap_mode_ = mode; }
  DirectorUpdateMode TimeUpdateMode() const { return update_mode_; }
  void SetTimeUpdateMode(DirectorUpdateMode mode) { update_mode_ = mode; }
  // Whether enabling the director plays it; true by default.
  bool PlayOnAwake() const { return play_on_awake_; }
  void SetPlayOnAwake(bool play) { play_on_awake_ = play; }

  // Plays from the current time; the first step is on the next frame.
  void Play();
  void Pause();
  void Resume() { Play(); }
  // Pauses and sets the time back to 0.
  void Stop();
  // Tells the listeners the current time now, without moving it.
  void Evaluate();

  // Called with the time at every evaluation; the id removes it again.
  int AddEvaluationListener(std::function<void(double time)> listener);
  void RemoveEvaluationListener(int id);

 protected:
  void OnEnable() override;
  void OnDisable() override;

  void AdvanceAnimation(const FrameClock& clock) override;
  bool AnimationPending() const override;

 private:
  struct Listener {
    int id;
    std::function<void(double)> call;
  };

  std::shared_ptr<TimelineAsset> asset_;
  double time_ = 0;
  PlayState state_ = PlayState::Paused;
  DirectorWrapMode wrap_mode_ = DirectorWrapMode::Hold;
  DirectorUpdateMode update_mode_ = DirectorUpdateMode::GameTime;
  bool play_on_awake_ = true;
  std::vector<Listener> listeners_;
  int next_listener_ = 1;
};

}  // namespace engine
