// The client tags file: which code line (tag) a package version belongs to.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace update {

// Where the client tags file of an environment lies under every CDN address prefix.
std::string ClientTagsPath(std::string_view environmentName);

// The tag of the package `versionCode` from the client tags file's text: its own member (named by the
// code in decimal) when there is one, else "below_latest" when "latest_version" is not below the code,
// else the empty text (no tag). "latest_version" is read first, whatever follows.
// Throws UpdateError for a text that is not a JSON object, a missing or non-integer "latest_version",
// a missing "below_latest" when it is needed, or a tag that is not text.
std::string ResolveClientTag(std::string_view tagsFile, std::int32_t versionCode);
}  // namespace update

namespace update::detail {

// The same for the file already read as a JSON object (detail::ParseObject), so that a caller that
// reads the object itself does not parse the text twice.
std::string ResolveClientTag(const nlohmann::ordered_json& tags, std::int32_t versionCode);

}  // namespace update::detail
