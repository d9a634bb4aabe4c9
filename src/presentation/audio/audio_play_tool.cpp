/*
 * Each start callback compares Timing with its own moment, so a given setting lets only one of the
 * three play the sound.
 */
#include "presentation/audio/audio_play_tool.h"

AudioPlayTool::~AudioPlayTool() = default;

void AudioPlayTool::Awake() {
  if (Timing == AudioPlayTiming::OnCreation) AudioPlay.Play();
}

void AudioPlayTool::Start() {
  if (Timing == AudioPlayTiming::BeforeFirstFrame) AudioPlay.Play();
}

void AudioPlayTool::OnEnable() {
  if (Timing == AudioPlayTiming::WhenEnabled) AudioPlay.Play();
}

void AudioPlayTool::OnDisable() {
  if (OnDisableStop) AudioPlay.Stop();
}
