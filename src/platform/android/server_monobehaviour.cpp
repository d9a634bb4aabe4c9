/*
 * Turns two indexes, set from outside, into a server environment name and a channel id by looking
 * them up in lists the constructor fills. Both lookups go through one bounds-checked helper, so a
 * bad index gives an empty string and not an error. Start destroys the owning scene object.
 */
#include "platform/android/server_monobehaviour.h"

#include "boot/game_core_config.h"
#include "engine/world.h"

namespace {
const std::string& Entry(const std::vector<std::string>& list, std::int32_t at) {
  static const std::string none;
  // The negative test comes first because the cast would turn -1 into a huge unsigned number. With
  // eight options, 0 to 7 are valid and 8 gives the empty string.
  if (at < 0 || static_cast<std::size_t>(at) >= list.size()) return none;
  return list[static_cast<std::size_t>(at)];
}
}  // namespace

ServerMonobehaviour::ServerMonobehaviour()
    : options{GameCoreConfig::EnvironmentTest,     GameCoreConfig::EnvironmentPublish,
              GameCoreConfig::EnvironmentPre,      GameCoreConfig::EnvironmentUnion,
              GameCoreConfig::EnvironmentOfficial, GameCoreConfig::EnvironmentGoogle,
              GameCoreConfig::EnvironmentGlobal,   GameCoreConfig::EnvironmentLicense},
      channelOptions{"empty",
                     GameCoreConfig::ChannelTapTap,
                     GameCoreConfig::ChannelOfficial,
                     GameCoreConfig::ChannelXiaomi,
                     GameCoreConfig::ChannelHuawei,
                     GameCoreConfig::ChannelOppo,
                     GameCoreConfig::ChannelVivo,
                     GameCoreConfig::ChannelUnion,
                     GameCoreConfig::ChannelTikTok,
                     GameCoreConfig::ChannelMarket,
                     GameCoreConfig::ChannelGoogle,
                     GameCoreConfig::ChannelLicense} {}

std::string ServerMonobehaviour::server() const {
  return Entry(options, selected);
}

std::string ServerMonobehaviour::channel() const {
  const std::string& chosen = Entry(channelOptions, channelSelected);
  // The list entry "empty" is a label for the editor, so it is swapped for the configured
  // constant.
  return chosen == "empty" ? GameCoreConfig::ChannelEmpty : chosen;
}

void ServerMonobehaviour::Start() {
  GetSceneObject().GetWorld().Destroy(GetSceneObject());
}
