// The CDN address prefixes, and the server address file: where each code line's services are.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace update {

// The primary prefix, then the secondary one for the channels that also reach a second CDN.
std::vector<std::string> CdnPrefixes(std::string_view channelId, std::string_view primary,
                                     std::string_view secondary);

// "/config/server_url_test.json" for the test environment, else "/config/server_url.json".
std::string ServerAddressPath(std::string_view environmentName);

// One tag's entry of the server address file.
struct ServerAddress {
  std::string catalogue;  // the catalogue version service
  std::string cdn;        // the entry's objects prefix, "/" appended when it lacked one
};

// The entry for `tag`, or none when the file has no member of that name. Throws UpdateError for a text
// that is not a JSON object, an entry that is not an object, or a "catalogue" or "cdn" that is missing
// or not text.
std::optional<ServerAddress> FindServerAddress(std::string_view serverAddressFile, std::string_view tag);

// The prefix under which objects are fetched by content digest: the build's fixed objects address when
// it has one (the entry's "cdn" then has no effect), else the entry's; always ending with "/".
std::string ObjectsPrefix(const ServerAddress& entry, std::string_view buildObjectsAddress);

// `address` with its origin (scheme, host and port) replaced by `origin`, its path kept:
// ("https://cdn.example/tolva/objects/", "http://127.0.0.1:8380") -> "http://127.0.0.1:8380/tolva/objects/".
// A trailing "/" of the origin is dropped. Throws std::invalid_argument when `origin` is not an http or
// https origin without a path, query or user part, or `address` has no origin.
std::string ReplaceOrigin(std::string_view address, std::string_view origin);

}  // namespace update

namespace update::detail {

// The same for the file already read as a JSON object (detail::ParseObject).
std::optional<ServerAddress> FindServerAddress(const nlohmann::ordered_json& file, std::string_view tag);

}  // namespace update::detail
