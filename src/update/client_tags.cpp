/*
 * Turns a package's version code into its client tag, the parser handing over to the overload for
 * callers that already hold the JSON object.
 */
#include "update/client_tags.h"

#include "update/json_reading.h"

namespace update {

std::string ClientTagsPath(std::string_view environmentName) {
  return "/config/client_tags/" + std::string(environmentName) + ".json";
}

namespace {
constexpr std::string_view kWhat = "client tags file";
}  // namespace

std::string ResolveClientTag(std::string_view tagsFile, std::int32_t versionCode) {
  return detail::ResolveClientTag(detail::ParseObject(tagsFile, kWhat), versionCode);
}

std::string detail::ResolveClientTag(const nlohmann::ordered_json& tags, std::int32_t versionCode) {
  const std::int64_t latest = detail::IntegerMember(tags, "latest_version", kWhat);
  const std::string own = std::to_string(versionCode);
  // With "latest_version" 12, code 10 without a member of its own gets "below_latest", code 13 the
  // empty text.
  if (tags.contains(own)) return detail::TextMember(tags, own, kWhat);
  if (latest >= versionCode) return detail::TextMember(tags, "below_latest", kWhat);
  return {};
}

}  // namespace update
