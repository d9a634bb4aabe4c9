// The catalogue version service: the request the code update sends and the answers it reads.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace update {

inline constexpr std::string_view kChannelHeader = "Zerun-Package-Channel";
inline constexpr std::string_view kVersionHeader = "Zerun-Package-Version";
inline constexpr std::string_view kContentTypeHeader = "content-type";
inline constexpr std::string_view kJsonContentType = "application/json";

// The request's headers, in the order they are sent.
std::vector<std::pair<std::string, std::string>> CatalogueRequestHeaders(std::string_view channelId,
                                                                         std::int32_t versionCode);

// The request's body: three text members, in this order.
struct ReqCtxJsonData {
  std::string open_version;  // the core code version of the package
  std::string device_id;
  std::string user_id;  // the stored user id, in decimal

  static ReqCtxJsonData Make(std::string openVersion, std::string deviceId, std::int64_t userId);

  // Compact JSON, without white space between tokens: {"open_version":"1.1.2","device_id":...}.
  std::string ToJson() const;
  // The body as a service reads it: exactly the three members, in order, all text, user_id in decimal,
  // and compact. Throws UpdateError saying what differs.
  static ReqCtxJsonData FromJson(std::string_view body);

  bool operator==(const ReqCtxJsonData&) const = default;
};

// What the service's answer asks the code update to do.
struct VersionAnswer {
  enum class Kind {
    Catalogue,  // `id` and `catalogue` name the current catalogue
    Refused,    // the package is refused: `answer` goes to the shutdown window
    Retry,      // no usable answer: the retry window
  };
  Kind kind = Kind::Retry;
  std::int64_t id = 0;
  std::string catalogue;
  nlohmann::ordered_json answer;  // the whole answer object when refused
};

// Status 200: a refusal when "rcode" is 1, else the catalogue's "id" and "catalogue"; status 202: a
// refusal; any other status: retry, whatever the body (a proxy's error page is no reason to stop).
// Throws UpdateError when a 200 or 202 body is not a JSON object, or "rcode", "id" or "catalogue" is
// missing where needed or of another type.
VersionAnswer ReadVersionAnswer(long status, std::string_view body);

// The catalogue must be downloaded unless the device stores exactly this one.
inline bool NeedsCatalogueDownload(std::string_view catalogueId, std::string_view storedCatalogue,
                                   bool storedFileExists) {
  return !(catalogueId == storedCatalogue && storedFileExists);
}

}  // namespace update
