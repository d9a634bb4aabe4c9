// The legacy animation component: named states, each playing one clip, advanced once a frame.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animation_state.h"
#include "engine/animation/animation_system.h"
#include "engine/component.h"

namespace engine {

// Playback, in the AfterUpdate phase of every frame (see AnimationSystem): every playing state's time
// moves by the scaled frame time times its speed, and the events of its clip that the step passes are
// sent to the object's components (engine/animation/clip_playback.h has the rule). At the end of a clip a
// state that plays Once stops and goes back to 0, a Loop goes on into its next pass, and ClampForever
// holds the end and keeps playing. A receiver that starts, stops or moves a state ends that state's step:
// the rest of its events that frame are not sent.
class Animation : public Behaviour, public detail::Animated {
 public:
  ~Animation() override;

  // The default clip: what Play() plays, and what plays when the component is enabled with
  // PlayAutomatically. Setting one adds a state of its name unless there is one.
  AnimationClip* Clip() const { return clip_.get(); }
  void SetClip(std::shared_ptr<AnimationClip> clip);
  bool PlayAutomatically() const { return play_automatically_; }
  void SetPlayAutomatically(bool play) { play_automatically_ = play; }

  // A new state that plays the clip under newName, after the others; one of that name is replaced.
  // Throws std::invalid_argument without a clip.
  AnimationState& AddClip(std::shared_ptr<AnimationClip> clip, std::string newName);
  void RemoveClip(std::string_view stateName);
  int GetClipCount() const { return static_cast<int>(states_.size()); }
  // The clip of the state of that name, or nullptr.
  AnimationClip* GetClip(std::string_view stateName) const;
  // The state of that name, or nullptr.
  AnimationState* GetState(std::string_view stateName) const;
  AnimationState* operator[](std::string_view stateName) const { return GetState(stateName); }
  // The same, shared, for holders that may outlive the component (Lua).
  std::shared_ptr<AnimationState> GetSharedState(std::string_view stateName) const;
  // In the order they were added.
  std::vector<AnimationState*> States() const;

  // Plays the state, stopping (and rewinding) the others of its layer; a state that is playing already
  // goes on where it is. False, with a warning, when there is no such state; Play() plays the default clip.
  bool Play();
  bool Play(std::string_view stateName);
  // Stops and rewinds to 0.
  void Stop();
  void Stop(std::string_view stateName);
  bool IsPlaying() const;
  bool IsPlaying(std::string_view stateName) const;

 protected:
  void OnEnable() override;
  // Stops every state, so that the next enable starts afresh.
  void OnDisable() override;

  void AdvanceAnimation(const FrameClock& clock) override;
  bool AnimationPending() const override;

 private:
  void Advance(AnimationState& state, float deltaTime);

  std::shared_ptr<AnimationClip> clip_;
  bool play_automatically_ = true;
  // Shared, so that a step in progress keeps a state that a receiver removes.
  std::vector<std::shared_ptr<AnimationState>> states_;
};

}  // namespace engine
