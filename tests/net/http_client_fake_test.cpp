// The HTTP client on an in-process transport: what it sends, what its callbacks get, and when.
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/world.h"
#include "net/http_client.h"
#include "support/fake_web_transport.h"

namespace {

using namespace Zerun::Net;
using test_support::FakeAnswer;
using test_support::FakeWebTransport;

std::string Text(const engine::Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

class HttpClientFakeTest : public ::testing::Test {
 protected:
  // Sends req, steps until its callback has run (at most 20 frames), and answers what it got.
  LuaResponse Send(const LuaRequest& req) {
    std::optional<LuaResponse> answer;
    client.SendAsync(req, [&](const LuaResponse& response) { answer = response; });
    for (int frame = 0; frame < 20 && !answer; ++frame) world.Step(0.016f);
    EXPECT_TRUE(answer.has_value()) << req.method << " " << req.url;
    return answer.value_or(LuaResponse{});
  }
  LuaResponse Get(const std::string& url) { return Send({"GET", url, {}, std::nullopt}); }

  engine::World world;
  FakeWebTransport& fake = FakeWebTransport::Install(world);
  HttpClient& client = world.CreateSceneObject("Http Client").AddComponent<HttpClient>();
};

TEST_F(HttpClientFakeTest, AnswersOfEveryStatusReachTheCallbackWhole) {
  struct Case {
    std::string url;
    FakeAnswer answer;
    std::optional<std::string> contentType;
    std::vector<std::string> keys;
  };
  const std::vector<Case> cases = {
      {"http://a.test/page",
       {.status = 200, .headers = {{"Content-Type", "text/html"}, {"X-Id", "7"}}, .body = "<p>hi</p>"},
       "text/html",
       {"Content-Type", "X-Id"}},
      {"http://a.test/missing", {.status = 404, .body = "no such page"}, std::nullopt, {}},
      {"http://a.test/empty", {.status = 204}, std::nullopt, {}},
      {"http://a.test/cookies",
       {.status = 500, .headers = {{"Set-Cookie", "a=1"}, {"set-cookie", "b=2"}}, .body = "broke"},
       std::nullopt,
       {"Set-Cookie"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    fake.Answer(c.url, c.answer);
    LuaResponse response = Get(c.url);
    EXPECT_EQ(response.rcode, ResultCode::Success);
    EXPECT_EQ(response.statusCode, c.answer.status);
    ASSERT_TRUE(response.content.has_value());
    EXPECT_EQ(Text(*response.content), c.answer.body);
    EXPECT_EQ(response.contentLength, static_cast<std::int64_t>(c.answer.body.size()));
    EXPECT_EQ(response.contentType, c.contentType);
    ASSERT_NE(response.headers, nullptr);
    EXPECT_EQ(response.headers->AllKeys(), c.keys);
  }
  EXPECT_EQ(fake.Sent().size(), cases.size());
}

TEST_F(HttpClientFakeTest, TheRequestGoesOutAsBuilt) {
  fake.Otherwise({});
  client.timeoutMs = 2500;
  Send({"POST", "http://a.test/submit", {{"X-Twice", "one"}, {"x-twice", "two"}}, engine::Bytes{'{', '}'}});
  Send({"PUT", "http://a.test/put", {}, engine::Bytes{'x'}});
  Get("http://a.test/get");
  ASSERT_EQ(fake.Sent().size(), 3u);

  const engine::WebExchange& post = fake.Sent()[0];
  EXPECT_EQ(post.method, "POST");
  EXPECT_EQ(post.url, "http://a.test/submit");
  EXPECT_EQ(post.requestHeaders, (engine::WebHeaders{{"X-Twice", "two"}}));
  EXPECT_EQ(post.uploadBody, (engine::Bytes{'{', '}'}));
  EXPECT_EQ(post.uploadContentType, "binary");
  EXPECT_EQ(post.timeout, 2);

  EXPECT_EQ(fake.Sent()[1].method, "PUT");
  EXPECT_FALSE(fake.Sent()[1].uploadBody.has_value()) << "only POST carries the content";
  EXPECT_EQ(fake.Sent()[2].method, "GET");
  EXPECT_FALSE(fake.Sent()[2].uploadBody.has_value());
}

TEST_F(HttpClientFakeTest, FailuresAndTimeOutsEndWithTimeoutAndAreLogged) {
  const std::vector<std::string> errors = {
      "Operation timed out after 1000 milliseconds with 0 bytes received",
      "Could not resolve host: a.test",
      "Failed to connect to a.test port 80 after 0 ms: Connection refused",
  };
  for (std::size_t i = 0; i < errors.size(); ++i) {
    const std::string& error = errors[i];
    const std::string url = "http://a.test/" + std::to_string(i);
    SCOPED_TRACE(error);
    fake.Answer(url, FakeAnswer::Failure(error, 1));
    engine::LogCapture log;
    LuaResponse response = Get(url);
    EXPECT_EQ(response.rcode, ResultCode::Timeout);
    EXPECT_EQ(response.statusCode, 0);
    EXPECT_FALSE(response.content.has_value());
    EXPECT_EQ(response.headers, nullptr);
    EXPECT_EQ(response.contentLength, 0);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Error);
    EXPECT_EQ(log.Lines()[0].text, "[Zerun][HttpClient] failed to send request to " + url + ": " + error);
  }
}

TEST_F(HttpClientFakeTest, EachCallbackRunsOnceOnAFrameAfterItsAnswer) {
  fake.Answer("http://a.test/now", {.body = "now"})
      .Answer("http://a.test/slow", {.body = "slow", .delayFrames = 3})
      .Answer("http://a.test/down", FakeAnswer::Failure("Connection refused"));
  struct Call {
    std::string body;
    std::int64_t frame;
    int answeredAtPump;
  };
  std::vector<Call> calls;
  auto record = [&](const LuaResponse& response) {
    calls.push_back(
        {response.content ? Text(*response.content) : "-", world.Time().FrameCount(), fake.Pumps()});
  };
  client.GetAsync("http://a.test/now", record);
  client.GetAsync("http://a.test/slow", record);
  client.GetAsync("http://a.test/down", record);
  EXPECT_TRUE(calls.empty()) << "never inside the sending call";
  for (int frame = 0; frame < 10; ++frame) world.Step(0.016f);

  // Answers come in Late phases: the first pump answers "now" and "down", the fourth "slow"; each
  // callback runs in the routine phase of the frame after.
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].body, "now");
  EXPECT_EQ(calls[0].frame, 2);
  EXPECT_EQ(calls[1].body, "-");
  EXPECT_EQ(calls[1].frame, 2);
  EXPECT_EQ(calls[2].body, "slow");
  EXPECT_EQ(calls[2].frame, 5);
  for (const Call& call : calls) EXPECT_EQ(call.answeredAtPump, call.frame - 1);
  EXPECT_FALSE(world.HasPendingWork());
}

TEST_F(HttpClientFakeTest, AnswersFollowTheOrderOfSending) {
  fake.Answer("http://a.test/v", {.body = "first"})
      .Answer("http://a.test/v", {.body = "then always"})
      .AnswerRequest(2, {.status = 503, .body = "third request"});
  std::vector<std::string> bodies;
  for (int i = 0; i < 4; ++i) bodies.push_back(Text(*Get("http://a.test/v").content));
  EXPECT_EQ(bodies, (std::vector<std::string>{"first", "then always", "third request", "then always"}));
}

TEST_F(HttpClientFakeTest, ARequestStillRunningWhenItsClientGoesEndsWithoutItsCallback) {
  fake.Otherwise({.delayFrames = 5});
  int called = 0;
  client.GetAsync("http://a.test/", [&](const LuaResponse&) { ++called; });
  world.Step(0.016f);
  EXPECT_EQ(fake.Running(), 1u);
  world.Destroy(client.GetSceneObject());
  world.Step(0.016f);
  EXPECT_EQ(fake.Running(), 0u) << "the transfer was cancelled";
  for (int frame = 0; frame < 10; ++frame) world.Step(0.016f);
  EXPECT_EQ(called, 0);
  EXPECT_FALSE(world.HasPendingWork());
}

}  // namespace
