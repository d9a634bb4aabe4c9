// Test fixture of the audio triggers: an audio service that records what it is asked, installed while it
// lives.
#pragma once

#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

#include "luahost/ilua_audio_manager.h"
#include "presentation/audio/audio_play.h"

namespace presentationtest {

// Stands in for the audio service and turns playback requests into lines of text, so a test can
// compare what was asked for, and in which order, without producing sound. Play and stop requests
// are logged; the volume and fade methods do nothing, and the volume getters report a constant 1.
// InstalledAudio puts such a recorder into the global service slot and empties the slot when it is
// destroyed, so it has to outlive the code under test.
class RecordingAudio : public ILuaAudioManager {
 public:
  std::vector<std::string> calls;

  void PlayMusic(const std::string& audioEvent) override { calls.push_back("PlayMusic " + audioEvent); }
  void StopMusic() override { calls.push_back("StopMusic"); }
  void PlaySound(const std::string& audioEvent, float volumeScale, float delayTime) override {
    // The numbers are part of the entry: a volume of 0.5 and a delay of 0.25 for "click" give
    // "PlaySound click 0.5 0.25".
    calls.push_back(fmt::format("PlaySound {} {} {}", audioEvent, volumeScale, delayTime));
  }
  void PlaySoundNeedStopBefore(const std::string& audioEvent, float volumeScale, float delayTime) override {
    calls.push_back(fmt::format("PlaySoundNeedStopBefore {} {} {}", audioEvent, volumeScale, delayTime));
  }
  // The unnamed number is left out of the entry, so calls differing just in it look alike.
  void PlayControlledSound(const std::string& audioEvent, float) override {
    calls.push_back("PlayControlledSound " + audioEvent);
  }
  void StopControlledSound(const std::string& audioEvent) override {
    calls.push_back("StopControlledSound " + audioEvent);
  }
  void StopSound(const std::string& audioEvent) override { calls.push_back("StopSound " + audioEvent); }
  void StopAllSounds() override { calls.push_back("StopAllSounds"); }
  void SetMusicVolume(float) override {}
  float GetMusicVolume() override { return 1; }
  void SetSoundVolume(float) override {}
  float GetSoundVolume() override { return 1; }
  void DefaultDecayMusicVolume() override {}
  void DefaultRestoreMusicVolume() override {}
};

// Installs a RecordingAudio as the audio service; afterwards there is none again, and every AudioPlay may
// play again.
struct InstalledAudio {
  InstalledAudio() : audio(std::make_shared<RecordingAudio>()) { ILuaAudioManager::Instance = audio; }
  ~InstalledAudio() {
    ILuaAudioManager::Instance = nullptr;
    AudioPlay::SetCanPlayAudio(true);
  }
  // A copy's destructor would empty the slot while the original was still in use.
  InstalledAudio(const InstalledAudio&) = delete;
  InstalledAudio& operator=(const InstalledAudio&) = delete;

  std::shared_ptr<RecordingAudio> audio;
};

}  // namespace presentationtest
