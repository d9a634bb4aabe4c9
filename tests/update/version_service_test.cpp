/*
 * Checks the exchange with the version service: the request's headers and body, the reading of its
 * reply, and the decision whether a catalogue must be downloaded. The reply's HTTP status is
 * judged before its body, and only some statuses lead to parsing at all. Everything runs on
 * literal strings, so no connection is made.
 */
#include "update/version_service.h"

#include <gtest/gtest.h>

#include "update/update_error.h"

namespace {

using update::ReqCtxJsonData;
using update::VersionAnswer;

// Vector equality makes header order and letter case part of the contract. The integer user id
// travels as decimal text, so -42 becomes "-42".
TEST(CatalogueRequest, HeadersInOrderAndACompactBody) {
  const std::vector<std::pair<std::string, std::string>> headers = {{"Zerun-Package-Channel", "taptap"},
                                                                    {"Zerun-Package-Version", "13"},
                                                                    {"content-type", "application/json"}};
  EXPECT_EQ(update::CatalogueRequestHeaders("taptap", 13), headers);

  const ReqCtxJsonData body = ReqCtxJsonData::Make("1.1.2", "0123abcd", 0);
  EXPECT_EQ(body.ToJson(), R"({"open_version":"1.1.2","device_id":"0123abcd","user_id":"0"})");
  // The device id holds a real quote and a real newline; the raw literal expects both as
  // two-character JSON escapes.
  EXPECT_EQ(ReqCtxJsonData::Make("1", "d\"\n", -42).ToJson(),
            R"({"open_version":"1","device_id":"d\"\n","user_id":"-42"})");
  EXPECT_EQ(ReqCtxJsonData::FromJson(body.ToJson()), body);
}

// Parsing is stricter than plain JSON: members must come in the written order with no extras, and
// a single space after a colon is enough for rejection.
TEST(CatalogueRequest, AServiceSaysWhatIsWrongWithABody) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"", "not JSON"},
      {"[]", "not a JSON object but array"},
      {R"({"device_id":"d","open_version":"1","user_id":"0"})",
       "member 1 is \"device_id\", expected \"open_version\""},
      {R"({"open_version":"1","device_id":"d"})", "no member \"user_id\""},
      {R"({"open_version":"1","device_id":"d","user_id":"0","x":1})", "unexpected member \"x\""},
      {R"({"open_version":"1","device_id":"d","user_id":0})", "\"user_id\" is number, not text"},
      {R"({"open_version":"1","device_id":"d","user_id":"zero"})", "not a decimal number"},
      {R"({"open_version": "1","device_id":"d","user_id":"0"})", "not in compact form"},
  };
  for (const auto& [body, message] : cases) {
    try {
      ReqCtxJsonData::FromJson(body);
      ADD_FAILURE() << body << ": accepted";
    } catch (const update::UpdateError& error) {
      EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << body << ": " << error.what();
    }
  }
}

// A non-zero rcode outranks a complete catalogue: the second body has id and catalogue yet is
// Refused. Status 202 is Refused even without an rcode.
TEST(VersionAnswer, StatusAndRcodeDecide) {
  const VersionAnswer current = update::ReadVersionAnswer(200, R"({"id":42,"catalogue":"ab/cd","rcode":0})");
  EXPECT_EQ(current.kind, VersionAnswer::Kind::Catalogue);
  EXPECT_EQ(current.id, 42);
  EXPECT_EQ(current.catalogue, "ab/cd");

  const VersionAnswer refused =
      update::ReadVersionAnswer(200, R"({"rcode":1,"id":42,"catalogue":"ab/cd","action":"notice"})");
  EXPECT_EQ(refused.kind, VersionAnswer::Kind::Refused);
  EXPECT_EQ(refused.answer["action"], "notice");

  EXPECT_EQ(update::ReadVersionAnswer(202, R"({"action":"update"})").kind, VersionAnswer::Kind::Refused);
  // These bodies are not JSON, yet no error is thrown, so such statuses must be sorted out before
  // parsing.
  for (long status : {0L, 201L, 204L, 404L, 500L, 503L}) {
    EXPECT_EQ(update::ReadVersionAnswer(status, "<html>bad gateway</html>").kind, VersionAnswer::Kind::Retry)
        << status;
  }
}

// For 200 and 202 a bad body throws instead of giving Retry. An rcode sent as text is an error
// too, not a refusal.
TEST(VersionAnswer, MalformedAnswersAreErrors) {
  const std::vector<std::pair<long, const char*>> cases = {
      {200, "<html>"},
      {200, R"({"catalogue":"ab/cd"})"},
      {200, R"({"id":"42","catalogue":"ab/cd"})"},
      {200, R"({"id":42})"},
      {200, R"({"id":42,"catalogue":["ab/cd"]})"},
      {200, R"({"rcode":"1","id":42,"catalogue":"ab/cd"})"},
      {202, "refused"},
  };
  for (const auto& [status, body] : cases)
    EXPECT_THROW(update::ReadVersionAnswer(status, body), update::UpdateError) << status << " " << body;
}

// Both conditions must hold to skip the download: equal names and a stored copy that is present.
// Either one failing, as with "ab/cd" against "ab/ce", forces it.
TEST(VersionAnswer, TheStoredCatalogueServesOnlyWhenSameAndPresent) {
  EXPECT_FALSE(update::NeedsCatalogueDownload("ab/cd", "ab/cd", true));
  EXPECT_TRUE(update::NeedsCatalogueDownload("ab/cd", "ab/cd", false));
  EXPECT_TRUE(update::NeedsCatalogueDownload("ab/cd", "ab/ce", true));
  EXPECT_TRUE(update::NeedsCatalogueDownload("ab/cd", "", true));
}

}  // namespace
