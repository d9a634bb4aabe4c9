#include "update/client_tags.h"

#include "update/json_reading.h"

namespace update {

std::string ClientTagsPath(std::string_view environmentName) {
  return "/config/client_tags/" + std::string(environmentName) + ".json";
}

std::string ResolveClientTag(std::string_view tagsFile, std::int32_t versionCode) {
  constexpr std::string_view kWhat = "client tags file";
  const nlohmann::ordered_json tags = detail::ParseObject(tagsFile, kWhat);
  const std::int64_t latest = detail::IntegerMember(tags, "latest_version", kWhat);
  const std::string own = std::to_string(versionCode);
  if (tags.contains(own)) return detail::TextMember(tags, own, kWhat);
  if (latest >= versionCode) return detail::TextMember(tags, "below_latest", kWhat);
  return {};
}

}  // namespace update
