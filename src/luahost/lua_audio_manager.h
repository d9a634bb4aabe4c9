// ILuaAudioManager: the audio service the Lua code provides, and its bridge to a Lua table.
#pragma once

#include <memory>
#include <string>

#include "lua/table.h"

class ILuaAudioManager {
 public:
  virtual ~ILuaAudioManager() = default;

  virtual void PlayMusic(const std::string& audioEvent) = 0;
  virtual void StopMusic() = 0;
  virtual void PlaySound(const std::string& audioEvent, float volumeScale, float delayTime = 0) = 0;
  virtual void PlaySoundNeedStopBefore(const std::string& audioEvent, float volumeScale,
                                       float delayTime = 0) = 0;
  virtual void PlayControlledSound(const std::string& audioEvent, float volumeScale) = 0;
  virtual void StopControlledSound(const std::string& audioEvent) = 0;
  virtual void StopSound(const std::string& audioEvent) = 0;
  virtual void StopAllSounds() = 0;
  virtual void SetMusicVolume(float volume = 1) = 0;
  virtual float GetMusicVolume() = 0;
  virtual void SetSoundVolume(float volume = 1) = 0;
  virtual float GetSoundVolume() = 0;
  virtual void DefaultDecayMusicVolume() = 0;
  virtual void DefaultRestoreMusicVolume() = 0;

  // The global "AudioManagerBridge" of the running Lua code; empty when it defines none.
  static inline std::shared_ptr<ILuaAudioManager> Instance;
};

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
