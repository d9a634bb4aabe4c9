/*
 * Holds the environment names offered in the editor and turns the selected index into a name.
 * Start removes the whole scene object, along with its other components.
 */
#include "platform/android/login_as_online_user.h"

#include "boot/game_core_config.h"
#include "engine/world.h"

LoginAsOnlineUser::LoginAsOnlineUser()
    : options{GameCoreConfig::EnvironmentTest,   GameCoreConfig::EnvironmentPublish,
              GameCoreConfig::EnvironmentPre,    GameCoreConfig::EnvironmentOfficial,
              GameCoreConfig::EnvironmentUnion,  GameCoreConfig::EnvironmentGoogle,
              GameCoreConfig::EnvironmentGlobal, GameCoreConfig::EnvironmentLicense} {}

std::string LoginAsOnlineUser::server() const {
  // The sign is tested before the cast to std::size_t. With the default list, -1 and 8 both give
  // an empty name.
  if (selected < 0 || static_cast<std::size_t>(selected) >= options.size()) return {};
  return options[static_cast<std::size_t>(selected)];
}

void LoginAsOnlineUser::Start() {
  GetSceneObject().GetWorld().Destroy(GetSceneObject());
}
