// AudioPlayTool: plays its sound at a moment of its object's life, and may stop it when disabled.
#pragma once

#include "engine/component.h"
#include "presentation/audio/audio_play.h"

class AudioPlayTool : public engine::Behaviour {
 public:
  // On creation and before the first frame play once in the object's life; WhenEnabled at every
  // activation.
  enum class AudioPlayTiming { OnCreation = 0, BeforeFirstFrame = 1, WhenEnabled = 2 };

  ::AudioPlay AudioPlay;
  AudioPlayTiming Timing = AudioPlayTiming::OnCreation;
  bool OnDisableStop = false;

  ~AudioPlayTool() override;

 protected:
  void Awake() override;
  void Start() override;
  void OnEnable() override;
  void OnDisable() override;
};
