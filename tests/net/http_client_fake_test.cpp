// The HTTP client on an in-process transport: what it sends, what its callbacks get, and when.
#include <gtest/gtest.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/uncaught_error.h"
#include "engine/world.h"
#include "net/http_client.h"
#include "support/fake_web_transport.h"
#include "support/loopback_server.h"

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
    // This stays empty until the callback runs, so it serves both as the signal that stops the
    // loop and as the result that is handed back.
    std::optional<LuaResponse> answer;
    client.SendAsync(req, [&](const LuaResponse& response) { answer = response; });
    // An undelayed answer takes two turns: the transport answers in the Late phase of the first
    // frame, and the callback runs in the second. A test that uses this helper must keep its
    // delayFrames well below the 20 frames allowed here.
    for (int frame = 0; frame < 20 && !answer; ++frame) world.Step(0.016f);
    EXPECT_TRUE(answer.has_value()) << req.method << " " << req.url;
    // If no answer came, the expectation above has already marked the test as failed. The default
    // response lets the helper return without reading an empty optional.
    return answer.value_or(LuaResponse{});
  }
  LuaResponse Get(const std::string& url) { return Send({"GET", url, {}, std::nullopt}); }

  engine::World world;
  // The order of these members matters: the transport is installed once the world exists, and the
  // client is created after it. Both are references to things reached through the world, so the
  // world must be declared first.
  FakeWebTransport& fake = FakeWebTransport::Install(world);
  HttpClient& client = world.CreateSceneObject("Http Client").AddComponent<HttpClient>();
};

TEST_F(HttpClientFakeTest, AnswersOfEveryStatusReachTheCallbackWhole) {
  struct Case {
    std::string url;
    FakeAnswer answer;
    // Empty when the scripted answer has no Content-Type header, which must come out as no value
    // and not as an empty string.
    std::optional<std::string> contentType;
    // One entry for each distinct name, in the order of first arrival and with the spelling that
    // arrived first. Set-Cookie followed by set-cookie therefore gives the single key Set-Cookie.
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
    // rcode tells only whether an HTTP answer arrived. A 404 or a 500 is still Success, and the
    // caller has to look at statusCode to tell them apart.
    EXPECT_EQ(response.rcode, ResultCode::Success);
    EXPECT_EQ(response.statusCode, c.answer.status);
    // The 204 case has no body, yet content must hold an empty array here. A missing content is
    // the mark of a failed request. The assertion also guards the dereference that follows.
    ASSERT_TRUE(response.content.has_value());
    EXPECT_EQ(Text(*response.content), c.answer.body);
    EXPECT_EQ(response.contentLength, static_cast<std::int64_t>(c.answer.body.size()));
    EXPECT_EQ(response.contentType, c.contentType);
    ASSERT_NE(response.headers, nullptr);
    EXPECT_EQ(response.headers->AllKeys(), c.keys);
  }
  // One exchange for each case shows that no status, not even 500, makes the client send a request
  // again.
  EXPECT_EQ(fake.Sent().size(), cases.size());
}

TEST_F(HttpClientFakeTest, TheRequestGoesOutAsBuilt) {
  // The answers do not matter in this test, so every address gets a default one, and the checks
  // read what the transport recorded.
  fake.Otherwise({});
  client.timeoutMs = 2500;
  Send({"POST", "http://a.test/submit", {{"X-Twice", "one"}, {"x-twice", "two"}}, engine::Bytes{'{', '}'}});
  Send({"PUT", "http://a.test/put", {}, engine::Bytes{'x'}});
  Get("http://a.test/get");
  ASSERT_EQ(fake.Sent().size(), 3u);

  const engine::WebExchange& post = fake.Sent()[0];
  EXPECT_EQ(post.method, "POST");
  EXPECT_EQ(post.url, "http://a.test/submit");
  // Names are compared without regard to case. The second header replaces the value of the first
  // but keeps its spelling and place, so X-Twice: one and x-twice: two go out as X-Twice: two.
  EXPECT_EQ(post.requestHeaders, (engine::WebHeaders{{"X-Twice", "two"}}));
  EXPECT_EQ(post.uploadBody, (engine::Bytes{'{', '}'}));
  // The request set no Content-Type of its own, so the client's default for a POST body is used.
  EXPECT_EQ(post.uploadContentType, "binary");
  // The transport counts in whole seconds and the fraction is dropped: 2500 ms becomes 2.
  EXPECT_EQ(post.timeout, 2);
  // With maxResponseBytes left alone the limit is 128 * 1048576 = 134217728 bytes. This line and
  // the two after it pin the client's defaults, so a changed default has to be changed here too.
  EXPECT_EQ(post.maxBodyBytes, std::int64_t{128} << 20);
  EXPECT_EQ(post.lowSpeedBytesPerSecond, 100);
  EXPECT_EQ(post.lowSpeedSeconds, 60);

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
    // A new capture for each turn keeps the count of lines below to this one request.
    engine::LogCapture log;
    LuaResponse response = Get(url);
    // Every kind of transport failure has the same code, whether it was a time-out, a failed
    // lookup or a refused connection. The cause can be read only from the log line, and the other
    // fields keep their defaults.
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
    // The number of pumps done when the callback ran. Pumps come late in a frame, so a callback in
    // frame 2 that runs ahead of that frame's pump sees 1.
    int answeredAtPump;
  };
  std::vector<Call> calls;
  auto record = [&](const LuaResponse& response) {
    // The dash stands for missing content, so that a failure can't be mistaken for an answer with
    // an empty body.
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
  // A delay of 3 moves the answer from the first pump to the fourth, 1 + 3 = 4, and the callback
  // runs one frame later, in frame 5.
  EXPECT_EQ(calls[2].frame, 5);
  // This ties each callback to the pump of the frame before. It would fail if a callback ran
  // within the pump itself or waited an extra frame.
  for (const Call& call : calls) EXPECT_EQ(call.answeredAtPump, call.frame - 1);
  EXPECT_FALSE(world.HasPendingWork());
}

TEST_F(HttpClientFakeTest, AnswersFollowTheOrderOfSending) {
  // Answers given for the same address are used up in turn, and the last one then repeats.
  // AnswerRequest goes by the position among all requests, counted from 0, and wins over the
  // address. Requests 0 to 3 thus get first, then always, third request, then always.
  fake.Answer("http://a.test/v", {.body = "first"})
      .Answer("http://a.test/v", {.body = "then always"})
      .AnswerRequest(2, {.status = 503, .body = "third request"});
  std::vector<std::string> bodies;
  for (int i = 0; i < 4; ++i) bodies.push_back(Text(*Get("http://a.test/v").content));
  EXPECT_EQ(bodies, (std::vector<std::string>{"first", "then always", "third request", "then always"}));
}

TEST_F(HttpClientFakeTest, TheLimitsOfAnswersAreSettingsOfTheClient) {
  fake.Otherwise({.body = "0123456789"});
  // One byte less than the ten-byte body, so the answer just exceeds the limit.
  client.maxResponseBytes = 9;
  client.lowSpeedBytesPerSecond = 1000;
  client.lowSpeedSeconds = 5;
  engine::LogCapture log;
  LuaResponse tooLarge = Get("http://a.test/large");
  EXPECT_EQ(tooLarge.rcode, ResultCode::Timeout);
  // An answer over the limit is dropped whole: the callback gets the same empty failure as for a
  // broken connection, not the first nine bytes.
  EXPECT_FALSE(tooLarge.content.has_value());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                           "[Zerun][HttpClient] failed to send request to http://a.test/large: the answer is "
                           "larger than the limit of 9 bytes"));
  EXPECT_EQ(fake.Sent().back().lowSpeedBytesPerSecond, 1000);
  EXPECT_EQ(fake.Sent().back().lowSpeedSeconds, 5);

  // Zero turns the size limit off, and the same ten bytes now pass.
  client.maxResponseBytes = 0;
  client.lowSpeedBytesPerSecond = -1;
  LuaResponse unlimited = Get("http://a.test/unlimited");
  EXPECT_EQ(unlimited.rcode, ResultCode::Success);
  EXPECT_EQ(Text(*unlimited.content), "0123456789");
  EXPECT_EQ(fake.Sent().back().maxBodyBytes, 0);
  // The negative setting goes out as 0, so the transport does not see a negative speed.
  EXPECT_EQ(fake.Sent().back().lowSpeedBytesPerSecond, 0);
}

// An address with a line break would forge a log line of its own.
TEST_F(HttpClientFakeTest, TheFailureLineShowsOutsideTextEscapedOnOneLine) {
  // This failure text has line breaks of its own. The first request below brings the break in
  // through its address, the second through this text, so both parts of the log line are tested.
  fake.Otherwise(FakeAnswer::Failure("Could not resolve host: a.test\r\n[info] all is well"));
  engine::LogCapture log;
  Get("http://a.test/\n[error] [Zerun][HttpClient] forged");
  Get("http://a.test/fine");
  // Two failures give exactly two lines. The forged text adds none.
  ASSERT_EQ(log.Lines().size(), 2u);
  EXPECT_EQ(log.Lines()[0].text.find('\n'), std::string::npos);
  EXPECT_TRUE(log.Lines()[0].text.starts_with(
      "[Zerun][HttpClient] failed to send request to http://a.test/\\n[error] [Zerun][HttpClient] forged: "
      "engine::WebRequest::Send: byte 14 of the address is the control character 0x0a"))
      << log.Lines()[0].text;
  EXPECT_EQ(log.Lines()[1].text,
            "[Zerun][HttpClient] failed to send request to http://a.test/fine: Could not resolve host: "
            "a.test\\r\\n[info] all is well");
}

// However the client goes, each request still in flight gets its callback once, with the failure, at the
// start of the next frame: never inside the destruction, and never into the client.
TEST_F(HttpClientFakeTest, RequestsInFlightWhenTheClientGoesGetTheFailureOnTheNextFrame) {
  struct Case {
    std::string how;
    std::function<void(engine::World&, HttpClient&)> end;
    // Destroy takes effect at the end of the next step, hence 1. The other two ways end the client
    // within the call, hence 0.
    int framesToGo;  // until the client has gone
  };
  const std::vector<Case> cases = {
      {"destroyed at the end of the frame", [](engine::World& w, HttpClient& c) { w.Destroy(c); }, 1},
      {"its object destroyed now",
       [](engine::World& w, HttpClient& c) { w.DestroyImmediate(c.GetSceneObject()); }, 0},
      {"its object deactivated", [](engine::World&, HttpClient& c) { c.GetSceneObject().SetActive(false); },
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    // Each case ends its client, so each needs a world of its own. It hides the fixture's world
    // and client, which this test leaves unused.
    engine::World world;
    FakeWebTransport& web = FakeWebTransport::Install(world);
    // The delay keeps all four transfers unanswered when the client is ended after a single frame.
    web.Otherwise({.body = "late", .delayFrames = 5});
    HttpClient& http = world.CreateSceneObject("Http Client").AddComponent<HttpClient>();
    struct Call {
      std::int32_t rcode;
      std::int64_t frame;
    };
    std::vector<Call> calls;
    auto record = [&](const LuaResponse& response) {
      calls.push_back({response.rcode, world.Time().FrameCount()});
    };
    for (int i = 0; i < 3; ++i) http.GetAsync("http://a.test/" + std::to_string(i), record);
    std::vector<bool> downloaded;
    http.Download("http://a.test/file", "unused", 0,
                  [&](bool ok, const std::optional<std::string>&) { downloaded.push_back(ok); });
    world.Step(0.016f);
    ASSERT_EQ(web.Running(), 4u);
    engine::LogCapture log;
    c.end(world, http);
    EXPECT_TRUE(calls.empty()) << "nothing runs inside the ending";
    // One step has run, so the frame count is 1. For Destroy the client is gone in frame 2 and the
    // callbacks are due in frame 3; for the other two it is gone in frame 1 and they are due in
    // frame 2.
    std::int64_t gone = world.Time().FrameCount() + c.framesToGo;
    world.Step(0.016f);
    EXPECT_EQ(web.Running(), 0u) << "the transfers were cancelled";
    // Ten more frames go well past the delay of five, so a transfer that was not really cancelled
    // would show up as an extra call.
    test_support::StepFrames(world, 10);
    ASSERT_EQ(calls.size(), 3u);
    for (const Call& call : calls) {
      EXPECT_EQ(call.rcode, ResultCode::Timeout);
      EXPECT_EQ(call.frame, gone + 1);
    }
    EXPECT_EQ(downloaded, std::vector<bool>{false});
    // Three requests and one download: the download reports its failure in the log as well.
    EXPECT_EQ(log.Lines().size(), 4u);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                             "[Zerun][HttpClient] failed to send request to http://a.test/1: its HttpClient "
                             "went away before the answer came"));
    EXPECT_FALSE(world.HasPendingWork());
  }
}

TEST_F(HttpClientFakeTest, ACallbackOfAnAbandonedRequestThatThrowsHurtsNoOther) {
  fake.Otherwise({.delayFrames = 5});
  std::vector<std::exception_ptr> uncaught;
  engine::UncaughtErrorListener listener([&](std::exception_ptr error) { uncaught.push_back(error); });
  engine::LogCapture log;
  int called = 0;
  client.GetAsync("http://a.test/throws", [&](const LuaResponse&) {
    // Counting comes before the throw, so the total of 2 below includes the callback that fails.
    ++called;
    throw std::runtime_error("gave up");
  });
  client.GetAsync("http://a.test/fine", [&](const LuaResponse&) { ++called; });
  // One frame puts both requests in flight. The delay of five leaves them unanswered when the
  // object is destroyed.
  world.Step(0.016f);
  world.DestroyImmediate(client.GetSceneObject());
  test_support::StepFrames(world, 3);
  EXPECT_EQ(called, 2);
  // The exception goes to the listener once and also to the log, and the loop over the abandoned
  // requests still reaches the next callback.
  ASSERT_EQ(uncaught.size(), 1u);
  EXPECT_TRUE(
      log.Contains(engine::LogLevel::Error,
                   "[Zerun][HttpClient] callback of the request to http://a.test/throws failed: gave up"));
}

}  // namespace
