/*
 * Plays sounds by key on behalf of animation events. ReceiveAnimationEvent picks one of three
 * operations by function name, and each of them first calls BuildConfigDict, which checks the
 * editor's list and copies it into ConfigDict once. Lookups walk that vector from the front, and
 * its order is also the order in which several sounds are started.
 */
#include "presentation/audio/animation_audio_play_tool.h"

#include <fmt/format.h>

#include <algorithm>
#include <stdexcept>

AnimationAudioPlayTool::~AnimationAudioPlayTool() = default;

void AnimationAudioPlayTool::BuildConfigDict() {
  if (built_) return;
  // Filled as a local and moved over only at the end: when a bad key throws, ConfigDict and built_
  // are untouched, and the next call checks the list again.
  std::vector<std::pair<std::string, ::AudioPlay>> dict;
  for (std::size_t i = 0; i < AudioConfigData.size(); ++i) {
    const AudioPlayConfig& config = AudioConfigData[i];
    if (config.Key.empty()) {
      throw std::invalid_argument(
          fmt::format("AnimationAudioPlayTool on '{}': entry {} of AudioConfigData has no Key", Name(), i));
    }
    if (std::any_of(dict.begin(), dict.end(), [&](const auto& entry) { return entry.first == config.Key; })) {
      throw std::invalid_argument(
          fmt::format("AnimationAudioPlayTool on '{}': entry {} of AudioConfigData repeats the Key \"{}\"",
                      Name(), i, config.Key));
    }
    dict.emplace_back(config.Key, config.AudioPlay);
  }
  ConfigDict = std::move(dict);
  built_ = true;
}

void AnimationAudioPlayTool::AnimationPlayAudio(const std::string& key) {
  BuildConfigDict();
  for (const auto& [entryKey, sound] : ConfigDict) {
    if (entryKey == key) {
      sound.Play();
      return;
    }
  }
}

void AnimationAudioPlayTool::PlayAllAudio() {
  BuildConfigDict();
  for (const auto& entry : ConfigDict) entry.second.Play();
}

void AnimationAudioPlayTool::PlayAllAudioWithExclude(const std::string& excludeKeys) {
  BuildConfigDict();
  std::vector<std::string> excluded;
  // The piece after the last comma counts too: "a,b" gives "a" and "b", and "a," gives "a" and an
  // empty piece. An empty piece excludes nothing, since BuildConfigDict refuses empty keys.
  for (std::size_t start = 0;;) {
    const std::size_t comma = excludeKeys.find(',', start);
    excluded.push_back(
        excludeKeys.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  for (const auto& [key, sound] : ConfigDict) {
    if (std::find(excluded.begin(), excluded.end(), key) == excluded.end()) sound.Play();
  }
}

bool AnimationAudioPlayTool::ReceiveAnimationEvent(const engine::AnimationEvent& event) {
  if (event.functionName == "AnimationPlayAudio") {
    AnimationPlayAudio(event.stringParameter);
  } else if (event.functionName == "PlayAllAudio") {
    PlayAllAudio();
  } else if (event.functionName == "PlayAllAudioWithExclude") {
    PlayAllAudioWithExclude(event.stringParameter);
  } else {
    return false;
  }
  return true;
}
