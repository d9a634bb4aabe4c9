#include "luahost/lua_audio_manager.h"

#include <stdexcept>

#include "lua/convert.h"
#include "lua/protected_call.h"

// Leaves `results` results of table[name](table, args...) on the stack.
template <class... Args>
void LuaAudioManagerBridge::Call(const char* name, int results, const Args&... args) {
  lua_State* L = table_.LiveState("the audio service");
  table_.Push(L);
  lua_getfield(L, -1, name);
  if (lua_type(L, -1) != LUA_TFUNCTION) {
    lua_pop(L, 2);
    throw std::runtime_error(std::string("no such function ") + name);
  }
  lua_insert(L, -2);  // function, table
  (lua::Push(L, args), ...);
  lua::ProtectedCall(L, 1 + static_cast<int>(sizeof...(Args)), results);
}

float LuaAudioManagerBridge::CallForNumber(const char* name) {
  Call(name, 1);
  lua_State* L = table_.State();
  float value = static_cast<float>(lua_tonumber(L, -1));
  lua_pop(L, 1);
  return value;
}

void LuaAudioManagerBridge::PlayMusic(const std::string& audioEvent) {
  Call("PlayMusic", 0, audioEvent);
}
void LuaAudioManagerBridge::StopMusic() {
  Call("StopMusic", 0);
}
void LuaAudioManagerBridge::PlaySound(const std::string& audioEvent, float volumeScale, float delayTime) {
  Call("PlaySound", 0, audioEvent, volumeScale, delayTime);
}
void LuaAudioManagerBridge::PlaySoundNeedStopBefore(const std::string& audioEvent, float volumeScale,
                                                    float delayTime) {
  Call("PlaySoundNeedStopBefore", 0, audioEvent, volumeScale, delayTime);
}
void LuaAudioManagerBridge::PlayControlledSound(const std::string& audioEvent, float volumeScale) {
  Call("PlayControlledSound", 0, audioEvent, volumeScale);
}
void LuaAudioManagerBridge::StopControlledSound(const std::string& audioEvent) {
  Call("StopControlledSound", 0, audioEvent);
}
void LuaAudioManagerBridge::StopSound(const std::string& audioEvent) {
  Call("StopSound", 0, audioEvent);
}
void LuaAudioManagerBridge::StopAllSounds() {
  Call("StopAllSounds", 0);
}
void LuaAudioManagerBridge::SetMusicVolume(float volume) {
  Call("SetMusicVolume", 0, volume);
}
float LuaAudioManagerBridge::GetMusicVolume() {
  return CallForNumber("GetMusicVolume");
}
void LuaAudioManagerBridge::SetSoundVolume(float volume) {
  Call("SetSoundVolume", 0, volume);
}
float LuaAudioManagerBridge::GetSoundVolume() {
  return CallForNumber("GetSoundVolume");
}
void LuaAudioManagerBridge::DefaultDecayMusicVolume() {
  Call("DefaultDecayMusicVolume", 0);
}
void LuaAudioManagerBridge::DefaultRestoreMusicVolume() {
  Call("DefaultRestoreMusicVolume", 0);
}
