/*
 * Works out the addresses the update fetches from: the prefixes to try, the path of the server
 * address file, and the services and objects prefix that file gives for a tag. Objects prefixes
 * pass through WithSlash, so a digest can be appended directly. ReplaceOrigin stands apart and
 * moves an address to another host with its path kept. Malformed file data throws UpdateError,
 * while a bad argument to ReplaceOrigin throws std::invalid_argument.
 */
#include "update/server_address.h"

#include <stdexcept>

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
  return detail::FindServerAddress(detail::ParseObject(serverAddressFile, "server address file"), tag);
}

std::optional<ServerAddress> detail::FindServerAddress(const nlohmann::ordered_json& file,
                                                       std::string_view tag) {
  // An unknown tag is an ordinary outcome and gives nullopt; only an entry that exists but is
  // malformed throws.
  const auto found = file.find(std::string(tag));
  if (found == file.end()) return std::nullopt;
  const std::string what = "server address file, entry \"" + std::string(tag) + "\"";
  if (!found->is_object()) throw UpdateError(what + ": " + found->type_name() + ", not an object");
  return ServerAddress{detail::TextMember(*found, "catalogue", what),
                       WithSlash(detail::TextMember(*found, "cdn", what))};
}

std::string ObjectsPrefix(const ServerAddress& entry, std::string_view buildObjectsAddress) {
  // An entry from FindServerAddress already ends with "/" and stays as it is; the call matters for
  // a ServerAddress filled in some other way.
  return buildObjectsAddress.empty() ? WithSlash(entry.cdn) : WithSlash(buildObjectsAddress);
}

namespace {

// The length of the scheme, "://" and the authority at the start of `address`; 0 when there is none.
std::size_t OriginLength(std::string_view address) {
  const std::size_t scheme = address.find("://");
  if (scheme == std::string_view::npos || scheme == 0) return 0;
  const std::size_t path = address.find_first_of("/?#", scheme + 3);
  const std::size_t end = path == std::string_view::npos ? address.size() : path;
  return end > scheme + 3 ? end : 0;
}

}  // namespace

std::string ReplaceOrigin(std::string_view address, std::string_view origin) {
  while (!origin.empty() && origin.back() == '/') origin.remove_suffix(1);
  const bool web = origin.starts_with("http://") || origin.starts_with("https://");
  if (!web || OriginLength(origin) != origin.size() || origin.find('@') != std::string_view::npos) {
    throw std::invalid_argument("not an http or https origin (scheme://host[:port]): " + std::string(origin));
  }
  const std::size_t length = OriginLength(address);
  if (length == 0) throw std::invalid_argument("an address without an origin: " + std::string(address));
  // The rest begins at the path, query or fragment, or is empty, so nothing needs to be put
  // between the two parts.
  return std::string(origin) + std::string(address.substr(length));
}

}  // namespace update
