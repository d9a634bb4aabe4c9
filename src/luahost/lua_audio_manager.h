// LuaAudioManagerBridge: the audio service ILuaAudioManager as a Lua table provides it.
#pragma once

#include <string>

#include "lua/table.h"
#include "luahost/ilua_audio_manager.h"

// Each call looks the function up in the table and calls it with the table first; a missing function
// fails with "no such function " and its name.
class LuaAudioManagerBridge : public ILuaAudioManager {
 public:
  explicit LuaAudioManagerBridge(lua::Table table) : table_(std::move(table)) {}

  void PlayMusic(const std::string& audioEvent) override;
  void StopMusic() override;
  void PlaySound(const std::string& audioEvent, float volumeScale, float delayTime = 0) override;
  void PlaySoundNeedStopBefore(const std::string& audioEvent, float volumeScale,
                               float delayTime = 0) override;
  void PlayControlledSound(const std::string& audioEvent, float volumeScale) override;
  void StopControlledSound(const std::string& audioEvent) override;
  void StopSound(const std::string& audioEvent) override;
  void StopAllSounds() override;
  void SetMusicVolume(float volume = 1) override;
  float GetMusicVolume() override;
  void SetSoundVolume(float volume = 1) override;
  float GetSoundVolume() override;
  void DefaultDecayMusicVolume() override;
  void DefaultRestoreMusicVolume() override;

 private:
  lua::Table table_;
};
