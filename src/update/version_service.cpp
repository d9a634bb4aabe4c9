/*
 * Builds the headers and body of the catalogue version request and sorts the answer into
 * catalogue, refusal or retry. ReqCtxJsonData goes out through Make and ToJson; FromJson is the
 * strict reverse and accepts only what ToJson could have written in form. ReadVersionAnswer looks
 * at the status before the body, so that only answers meant for the update are parsed.
 */
#include "update/version_service.h"

#include <array>

#include "update/json_reading.h"
#include "update/update_error.h"

namespace update {

namespace {

bool IsDecimal(std::string_view text) {
  // One leading minus sign is allowed: "-5" passes, "-" and "" do not. The number of digits is not
  // limited.
  std::string_view digits = text.substr(!text.empty() && text.front() == '-' ? 1 : 0);
  if (digits.empty()) return false;
  for (char c : digits) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> CatalogueRequestHeaders(std::string_view channelId,
                                                                         std::int32_t versionCode) {
  return {{std::string(kChannelHeader), std::string(channelId)},
          {std::string(kVersionHeader), std::to_string(versionCode)},
          {std::string(kContentTypeHeader), std::string(kJsonContentType)}};
}

ReqCtxJsonData ReqCtxJsonData::Make(std::string openVersion, std::string deviceId, std::int64_t userId) {
  return ReqCtxJsonData{std::move(openVersion), std::move(deviceId), std::to_string(userId)};
}

std::string ReqCtxJsonData::ToJson() const {
  // The ordered type keeps the members as inserted; the library's default object sorts by name,
  // which would put "device_id" first and make FromJson refuse the body.
  nlohmann::ordered_json body = nlohmann::ordered_json::object();
  body["open_version"] = open_version;
  body["device_id"] = device_id;
  body["user_id"] = user_id;
  return body.dump();
}

ReqCtxJsonData ReqCtxJsonData::FromJson(std::string_view body) {
  constexpr std::string_view kWhat = "catalogue version request body";
  const nlohmann::ordered_json object = detail::ParseObject(body, kWhat);
  static const std::array<std::string, 3> kMembers{"open_version", "device_id", "user_id"};
  std::size_t index = 0;
  for (const auto& [name, value] : object.items()) {
    // Tested before kMembers[index] is read: a fourth member arrives with index 3, one past the
    // end.
    if (index == kMembers.size())
      throw UpdateError(std::string(kWhat) + ": unexpected member \"" + name + "\" after \"user_id\"");
    if (name != kMembers[index]) {
      throw UpdateError(std::string(kWhat) + ": member " + std::to_string(index + 1) + " is \"" + name +
                        "\", expected \"" + kMembers[index] + "\"");
    }
    ++index;
  }
  // The index now counts the members matched: a body with just "open_version" leaves 1, and
  // "device_id" is reported as missing.
  if (index < kMembers.size())
    throw UpdateError(std::string(kWhat) + ": no member \"" + kMembers[index] + "\"");
  ReqCtxJsonData data{detail::TextMember(object, "open_version", kWhat),
                      detail::TextMember(object, "device_id", kWhat),
                      detail::TextMember(object, "user_id", kWhat)};
  if (!IsDecimal(data.user_id))
    throw UpdateError(std::string(kWhat) + ": \"user_id\" is \"" + data.user_id + "\", not a decimal number");
  // Parsing drops the spelling of the text, so writing the object again and comparing it with the
  // body is what reveals extra spaces or needless escapes.
  if (object.dump() != body)
    throw UpdateError(
        std::string(kWhat) +
        ": not in compact form (white space between tokens, or an escape where none is needed)");
  return data;
}

VersionAnswer ReadVersionAnswer(long status, std::string_view body) {
  constexpr std::string_view kWhat = "catalogue version answer";
  VersionAnswer answer;
  // Leaves with the default kind, Retry, before parsing; an HTML error page would otherwise throw
  // in ParseObject and end the update.
  if (status != 200 && status != 202) return answer;
  nlohmann::ordered_json object = detail::ParseObject(body, kWhat);
  // At 202 the body's "rcode" is not looked at. At 200 it may be absent or another integer, which
  // leads on to the catalogue, but an "rcode" of another type throws.
  const bool refused =
      status == 202 || (object.contains("rcode") && detail::IntegerMember(object, "rcode", kWhat) == 1);
  if (refused) {
    answer.kind = VersionAnswer::Kind::Refused;
    answer.answer = std::move(object);
    return answer;
  }
  answer.kind = VersionAnswer::Kind::Catalogue;
  answer.id = detail::IntegerMember(object, "id", kWhat);
  answer.catalogue = detail::TextMember(object, "catalogue", kWhat);
  return answer;
}

}  // namespace update
