/*
 * Forwards the audio service to a Lua table: each method calls the function of its own name in
 * table_, with its arguments in declared order. No volume or playback state is kept on this side.
 * The quoted names are the lookup keys, so changing one needs the same change in the Lua table.
 */
#include "luahost/lua_audio_manager.h"

// Every call looks the function up through the table's own rules (its metatable too), protected.
void LuaAudioManagerBridge::PlayMusic(const std::string& audioEvent) {
  table_.CallMethod("PlayMusic", audioEvent);
}
void LuaAudioManagerBridge::StopMusic() {
  table_.CallMethod("StopMusic");
}
void LuaAudioManagerBridge::PlaySound(const std::string& audioEvent, float volumeScale, float delayTime) {
  // A caller of this class that omits delayTime still sends 0, so the Lua function gets a number
  // and not nil.
  table_.CallMethod("PlaySound", audioEvent, volumeScale, delayTime);
}
void LuaAudioManagerBridge::PlaySoundNeedStopBefore(const std::string& audioEvent, float volumeScale,
                                                    float delayTime) {
  table_.CallMethod("PlaySoundNeedStopBefore", audioEvent, volumeScale, delayTime);
}
void LuaAudioManagerBridge::PlayControlledSound(const std::string& audioEvent, float volumeScale) {
  table_.CallMethod("PlayControlledSound", audioEvent, volumeScale);
}
void LuaAudioManagerBridge::StopControlledSound(const std::string& audioEvent) {
  table_.CallMethod("StopControlledSound", audioEvent);
}
void LuaAudioManagerBridge::StopSound(const std::string& audioEvent) {
  table_.CallMethod("StopSound", audioEvent);
}
void LuaAudioManagerBridge::StopAllSounds() {
  table_.CallMethod("StopAllSounds");
}
void LuaAudioManagerBridge::SetMusicVolume(float volume) {
  table_.CallMethod("SetMusicVolume", volume);
}
float LuaAudioManagerBridge::GetMusicVolume() {
  // Asked anew each time and read as a float, so a volume changed within Lua shows at the next
  // call.
  return table_.CallMethod<float>("GetMusicVolume");
}
void LuaAudioManagerBridge::SetSoundVolume(float volume) {
  table_.CallMethod("SetSoundVolume", volume);
}
float LuaAudioManagerBridge::GetSoundVolume() {
  return table_.CallMethod<float>("GetSoundVolume");
}
void LuaAudioManagerBridge::DefaultDecayMusicVolume() {
  table_.CallMethod("DefaultDecayMusicVolume");
}
void LuaAudioManagerBridge::DefaultRestoreMusicVolume() {
  table_.CallMethod("DefaultRestoreMusicVolume");
}
