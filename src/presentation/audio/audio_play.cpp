/*
 * Passes the record's fields to the Lua audio service, which is looked up anew on each call, so a
 * record may exist before the service does.
 */
#include "presentation/audio/audio_play.h"

#include "luahost/ilua_audio_manager.h"

void AudioPlay::Play() const {
  if (!s_CanPlayAudio) return;
  ILuaAudioManager* audio = ILuaAudioManager::Instance.get();
  if (audio == nullptr) return;
  if (NeedStopBefore) {
    audio->PlaySoundNeedStopBefore(AudioEvent, VolumeScale, DelayTime);
  } else {
    audio->PlaySound(AudioEvent, VolumeScale, DelayTime);
  }
}

void AudioPlay::Stop() const {
  if (ILuaAudioManager* audio = ILuaAudioManager::Instance.get()) audio->StopSound(AudioEvent);
}
