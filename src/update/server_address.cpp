#include "update/server_address.h"

#include "boot/game_core_config.h"
#include "update/json_reading.h"
#include "update/update_error.h"

namespace update {

namespace {

std::string WithSlash(std::string_view prefix) {
  std::string out(prefix);
  if (out.empty() || out.back() != '/') out += '/';
  return out;
}

}  // namespace

std::vector<std::string> CdnPrefixes(std::string_view channelId, std::string_view primary,
                                     std::string_view secondary) {
  std::vector<std::string> prefixes{std::string(primary)};
  if (channelId == GameCoreConfig::ChannelHobrimIOS || channelId == GameCoreConfig::ChannelHobrimIOSHW ||
      channelId == GameCoreConfig::ChannelRussiaIOS) {
    prefixes.emplace_back(secondary);
  }
  return prefixes;
}

std::string ServerAddressPath(std::string_view environmentName) {
  return environmentName == GameCoreConfig::EnvironmentTest ? "/config/server_url_test.json"
                                                            : "/config/server_url.json";
}

std::optional<ServerAddress> FindServerAddress(std::string_view serverAddressFile, std::string_view tag) {
  const nlohmann::ordered_json file = detail::ParseObject(serverAddressFile, "server address file");
  const auto found = file.find(std::string(tag));
  if (found == file.end()) return std::nullopt;
  const std::string what = "server address file, entry \"" + std::string(tag) + "\"";
  if (!found->is_object()) throw UpdateError(what + ": " + found->type_name() + ", not an object");
  return ServerAddress{detail::TextMember(*found, "catalogue", what),
                       WithSlash(detail::TextMember(*found, "cdn", what))};
}

std::string ObjectsPrefix(const ServerAddress& entry, std::string_view buildObjectsAddress) {
  return buildObjectsAddress.empty() ? WithSlash(entry.cdn) : WithSlash(buildObjectsAddress);
}

}  // namespace update
