// ILuaAudioManager: the audio service the Lua code provides. Apart from its Lua bridge, so that the
// components that play sounds reach it without the Lua binding.
#pragma once

#include <memory>
#include <string>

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

  // The global "AudioManagerBridge" of the running Lua code (luahost/lua_audio_manager.h); empty when it
  // defines none, and before the Lua side is up.
  static inline std::shared_ptr<ILuaAudioManager> Instance;
};
