// Animation clips: shared assets with a length, a wrap mode and their animation events.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation_event.h"
#include "engine/object.h"

namespace engine {

// How playback goes on at a clip's end. Default is the clip's own mode for a state, and Once for a clip.
enum class WrapMode {
  Default = 0,
  Once = 1,          // stops at the end, and the state's time goes back to 0
  Loop = 2,          // starts again from 0
  ClampForever = 8,  // holds the last moment and keeps playing
};

// Clips are assets shared by every component that plays them (held by std::shared_ptr, so that
// shared_from_this finds their owners): an event added to a clip is met by each of them.
class AnimationClip : public Object, public std::enable_shared_from_this<AnimationClip> {
 public:
  // Throws std::invalid_argument for a length that is negative or not finite.
  explicit AnimationClip(std::string name, float length = 1, WrapMode wrapMode = WrapMode::Default);
  ~AnimationClip() override;

  float Length() const { return length_; }
  void SetLength(float seconds);
  // Never Default: a clip without a mode of its own plays once.
  WrapMode GetWrapMode() const { return wrap_mode_; }
  void SetWrapMode(WrapMode mode) { wrap_mode_ = mode == WrapMode::Default ? WrapMode::Once : mode; }
  bool IsLooping() const { return wrap_mode_ == WrapMode::Loop; }

  // In time order; events of the same time in the order they were added.
  const std::vector<AnimationEvent>& Events() const { return events_; }
  // Each throws std::invalid_argument for an event whose time is not finite or that has no function name.
  void SetEvents(std::vector<AnimationEvent> events);
  void AddEvent(AnimationEvent event);

 private:
  float length_;
  WrapMode wrap_mode_;
  std::vector<AnimationEvent> events_;
};

}  // namespace engine
