// AnimationAudioPlayTool: sounds by key, played when animation events of the object's clips name them.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/animation/animation_event.h"
#include "engine/component.h"
#include "presentation/audio/audio_play.h"

// Animation events call AnimationPlayAudio (with a key), PlayAllAudio, or PlayAllAudioWithExclude (with
// keys joined by commas).
class AnimationAudioPlayTool : public engine::Behaviour, public engine::AnimationEventReceiver {
 public:
  struct AudioPlayConfig {
    std::string Key;
    ::AudioPlay AudioPlay;
  };

  // Set in the editor; the keys must be present and unique.
  std::vector<AudioPlayConfig> AudioConfigData;
  // Key to sound in the order of AudioConfigData, built from it on the first call of any of the three
  // operations and kept: later changes to the list are not seen.
  std::vector<std::pair<std::string, ::AudioPlay>> ConfigDict;

  ~AnimationAudioPlayTool() override;

  // Plays the sound of that key; nothing for a key that is not there.
  void AnimationPlayAudio(const std::string& key);
  // Plays every sound in order.
  void PlayAllAudio();
  // Plays every sound whose key is none of the pieces of excludeKeys split at every comma (not trimmed:
  // "hit, swoosh" excludes "hit" and " swoosh").
  void PlayAllAudioWithExclude(const std::string& excludeKeys);

  bool ReceiveAnimationEvent(const engine::AnimationEvent& event) override;

 private:
  // Throws std::invalid_argument, naming the tool and the entry, for an empty or repeated key; the map
  // stays unbuilt then.
  void BuildConfigDict();

  bool built_ = false;
};
