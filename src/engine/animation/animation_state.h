// A state of a legacy animation component: one named clip with its own playback time, speed and mode.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/animation/animation_clip.h"

namespace engine {

class AnimationState {
 public:
  AnimationState(std::string name, std::shared_ptr<AnimationClip> clip, int layer = 0);

  const std::string& Name() const { return name_; }
  AnimationClip& Clip() const { return *clip_; }
  const std::shared_ptr<AnimationClip>& SharedClip() const { return clip_; }
  float Length() const { return clip_->Length(); }
  int Layer() const { return layer_; }
  void SetLayer(int layer) { layer_ = layer; }

  // Seconds of playback; on a looping clip it counts on past the end (the second pass of a 2 s loop is at
  // 2 to 4 s). Setting it moves playback there without meeting the events in between; the next step meets
  // those at exactly that time. Throws std::invalid_argument when not finite.
  float Time() const { return static_cast<float>(time_); }
  void SetTime(float seconds);
  // Time over length; 0 for a clip without length.
  float NormalizedTime() const;
  void SetNormalizedTime(float normalized);
  // 1 by default; negative plays backwards. Throws std::invalid_argument when not finite.
  float Speed() const { return speed_; }
  void SetSpeed(float speed);
  float Weight() const { return weight_; }
  void SetWeight(float weight) { weight_ = weight; }
  // The state's own mode, or the clip's when it is Default.
  WrapMode GetWrapMode() const { return wrap_mode_ == WrapMode::Default ? clip_->GetWrapMode() : wrap_mode_; }
  void SetWrapMode(WrapMode mode) { wrap_mode_ = mode; }

  // Playing. Enabling plays the state where it is, without stopping the others; disabling pauses it
  // there (Animation::Stop rewinds too).
  bool Enabled() const { return enabled_; }
  void SetEnabled(bool enabled);

 private:
  friend class Animation;

  // Playback was started, stopped or moved: what a step in progress no longer goes on with.
  void Moved(bool meetEventsAtTime) {
    ++moves_;
    from_inclusive_ = meetEventsAtTime;
  }
  void StopAndRewind();

  std::string name_;
  std::shared_ptr<AnimationClip> clip_;
  int layer_;
  double time_ = 0;
  float speed_ = 1;
  float weight_ = 1;
  WrapMode wrap_mode_ = WrapMode::Default;
  bool enabled_ = false;
  bool from_inclusive_ = true;  // the next step meets events at exactly time_
  std::uint64_t moves_ = 0;
};

}  // namespace engine
