// AudioPlay: the description of a sound effect that scene content plays through the Lua audio service.
#pragma once

#include <string>

// A record of editor fields; playing goes to ILuaAudioManager::Instance and is dropped while there is
// none (before the Lua side has set up its audio service).
struct AudioPlay {
  // The sound's name for the audio service; an editor field marked with AudioEventAttribute.
  std::string AudioEvent;
  // 0 to 1 in the editor.
  float VolumeScale = 1.0f;
  // Seconds before the sound starts; 0 is none.
  float DelayTime = 0;
  // Stop an earlier playing of the same sound before starting.
  bool NeedStopBefore = false;
  // Kept with the record; playing does not read it.
  bool Loop = false;

  // While s_CanPlayAudio allows: PlaySoundNeedStopBefore when NeedStopBefore, else PlaySound.
  void Play() const;
  // StopSound, whatever s_CanPlayAudio says.
  void Stop() const;

  // Whether any AudioPlay plays: true when the process starts.
  static inline bool s_CanPlayAudio = true;
  static void SetCanPlayAudio(bool canPlay) { s_CanPlayAudio = canPlay; }
};
