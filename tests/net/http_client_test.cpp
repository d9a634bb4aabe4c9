/*
 * Checks the HTTP client over real connections to servers on the local machine. The fixture's
 * routes give fixed answers or echo and record requests, and a test sends through the fixture,
 * which steps the world until the callback has run. Server handlers run on other threads, so the
 * list of received requests is shared under a mutex, while callbacks run in the frames the test
 * steps. Tests that need exact bytes, a refused connection or silence use special servers in place
 * of the routes. The last tests cover how the client instance is found and how it logs.
 */
#include "net/http_client.h"

#include <gtest/gtest.h>

#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/platform/web_requests.h"
#include "engine/uncaught_error.h"
#include "net/http_client_fixture.h"

namespace {

using namespace Zerun::Net;
using net_test::Text;
using net_test::ToBytes;

class HttpClientTest : public ::testing::Test, protected net_test::HttpClientFixture {
 protected:
  HttpClientTest()
      : HttpClientFixture([this](httplib::Server& s) {
          s.Get("/page", [](const httplib::Request&, httplib::Response& res) {
            res.set_content("<p>hello</p>", "text/html");
          });
          s.Get("/missing", [](const httplib::Request&, httplib::Response& res) {
            res.status = 404;
            res.set_content("no such page", "text/plain");
          });
          s.Get("/broken", [](const httplib::Request&, httplib::Response& res) {
            res.status = 500;
            res.set_content("it broke", "text/plain");
          });
          // This route has neither body nor type, while the next has an empty body with a type.
          // The client must report both as an empty content array, but a content type only for the
          // second.
          s.Get("/empty", [](const httplib::Request&, httplib::Response& res) { res.status = 204; });
          s.Get("/empty-200",
                [](const httplib::Request&, httplib::Response& res) { res.set_content("", "text/plain"); });
          auto echo = [this](const httplib::Request& req, httplib::Response& res) {
            {
              // The handler runs on a thread of the server while the test may be reading the list.
              // The block ends the lock before the answer is filled in.
              std::lock_guard lock(mutex);
              received.push_back(req);
            }
            res.set_header("X-Method", req.method);
            res.set_content(req.body, "application/octet-stream");
          };
          s.Get("/echo", echo);
          s.Post("/echo", echo);
          s.Put("/echo", echo);
          // The answer is the number taken from the path, so /id/7 gives 7. A test with many
          // requests can then tell whether each callback got its own answer.
          s.Get(R"(/id/(\d+))", [](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.matches[1].str(), "text/plain");
          });
        }) {}

  // Returns a copy made under the lock, so the test can examine it while the server goes on. At
  // least one request to /echo must have arrived, since back() on an empty vector is undefined.
  httplib::Request LastReceived() {
    std::lock_guard lock(mutex);
    return received.back();
  }

  std::mutex mutex;
  std::vector<httplib::Request> received;
};

TEST_F(HttpClientTest, AnswersOfEveryStatusAreSuccessesWithTheirBody) {
  struct Case {
    std::string path;
    int status;
    std::string body;
    std::optional<std::string> contentType;
  };
  const std::vector<Case> cases = {
      {"/page", 200, "<p>hello</p>", "text/html"}, {"/missing", 404, "no such page", "text/plain"},
      {"/broken", 500, "it broke", "text/plain"},  {"/empty", 204, "", std::nullopt},
      {"/empty-200", 200, "", "text/plain"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    LuaResponse response = Get(server.Url(c.path));
    EXPECT_EQ(response.rcode, ResultCode::Success);
    EXPECT_EQ(response.statusCode, c.status);
    ASSERT_TRUE(response.content.has_value()) << "an answer always has a content array";
    EXPECT_EQ(Text(*response.content), c.body);
    EXPECT_EQ(response.contentLength, static_cast<std::int64_t>(c.body.size()));
    EXPECT_EQ(response.contentType, c.contentType);
    ASSERT_NE(response.headers, nullptr);
    // The contentType field and the header of that name must agree, also when there is none: both
    // are then empty.
    EXPECT_EQ(response.headers->Get("Content-Type"), c.contentType);
  }
}

TEST_F(HttpClientTest, OnlyPostSendsItsContentWithTheBinaryTypeUnlessAHeaderSetsOne) {
  struct Case {
    std::string method;
    std::vector<Header> headers;
    std::string expectedBody;
    std::string expectedType;
  };
  const std::vector<Case> cases = {
      {"POST", {}, "payload", "binary"},
      {"POST", {{"content-type", "application/json"}}, "payload", "application/json"},
      {"PUT", {}, "", ""},
      {"PUT", {{"Content-Type", "text/plain"}}, "", "text/plain"},
      {"GET", {}, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    // The content is handed over for every method, so an empty body at the server shows that the
    // client left it out and not that there was nothing to send.
    LuaResponse response = Send({c.method, server.Url("/echo"), c.headers, ToBytes("payload")});
    ASSERT_EQ(response.rcode, ResultCode::Success);
    ASSERT_EQ(response.statusCode, 200);
    httplib::Request seen = LastReceived();
    EXPECT_EQ(seen.method, c.method);
    EXPECT_EQ(seen.body, c.expectedBody);
    EXPECT_EQ(seen.get_header_value("Content-Type"), c.expectedType);
    // Counting catches a default type sent next to the caller's own. A caller's lowercase
    // content-type must replace binary and not join it, and without a body or a header no type is
    // sent at all.
    EXPECT_EQ(seen.get_header_value_count("Content-Type"), c.expectedType.empty() ? 0u : 1u);
    EXPECT_FALSE(seen.has_header("Transfer-Encoding")) << "bodies are never chunked";
  }
}

TEST_F(HttpClientTest, APostWithoutContentSendsAnEmptyBinaryBody) {
  LuaResponse response = Send({"POST", server.Url("/echo"), {}, std::nullopt});
  ASSERT_EQ(response.statusCode, 200);
  httplib::Request seen = LastReceived();
  EXPECT_EQ(seen.body, "");
  // The explicit length of 0 tells the server that no body follows. The default type is sent even
  // though the body is empty.
  EXPECT_EQ(seen.get_header_value("Content-Length"), "0");
  EXPECT_EQ(seen.get_header_value("Content-Type"), "binary");
}

TEST_F(HttpClientTest, RequestHeadersArriveAndLaterOnesOfTheSameNameReplaceEarlierOnes) {
  LuaResponse response = Send({"GET",
                               server.Url("/echo"),
                               {{"Zerun-Package-Channel", "taptap"}, {"X-Twice", "one"}, {"x-twice", "two"}},
                               std::nullopt});
  ASSERT_EQ(response.statusCode, 200);
  httplib::Request seen = LastReceived();
  EXPECT_EQ(seen.get_header_value("Zerun-Package-Channel"), "taptap");
  EXPECT_EQ(seen.get_header_value("X-Twice"), "two");
  // Reading the value alone could miss a second header line of the same name, so the lines are
  // counted as well.
  EXPECT_EQ(seen.get_header_value_count("X-Twice"), 1u);
}

TEST(HttpClientHeadersTest, AnswerHeadersAreCollectedInTheOrderReceived) {
  // The names are deliberately out of alphabetical order, so a client that sorted them would fail.
  // The repeated cookie in different case and the padded value test merging and trimming in the
  // same answer.
  test_support::CannedServer server(
      "HTTP/1.1 201 Created\r\n"
      "Zeta: last-letter\r\n"
      "Alpha: first-letter\r\n"
      "Set-Cookie: a=1\r\n"
      "Middle:   padded   \r\n"
      "set-cookie: b=2\r\n"
      "Content-Type: text/plain\r\n"
      "Content-Length: 2\r\n"
      "Connection: close\r\n"
      "\r\n"
      "ok");
  // The members of the base are protected, and this test has no fixture class of its own. The
  // using declaration makes Get callable from outside.
  struct Fixture : net_test::HttpClientFixture {
    using HttpClientFixture::Get;
  } fixture;
  LuaResponse response = fixture.Get(server.Url());
  EXPECT_EQ(response.rcode, ResultCode::Success);
  EXPECT_EQ(response.statusCode, 201);
  EXPECT_EQ(Text(*response.content), "ok");
  ASSERT_NE(response.headers, nullptr);
  // The two cookie lines share one key, placed where the first stood and spelled as the first was.
  EXPECT_EQ(response.headers->AllKeys(),
            (std::vector<std::string>{"Zeta", "Alpha", "Set-Cookie", "Middle", "Content-Type",
                                      "Content-Length", "Connection"}));
  // Get joins repeated values with a comma, while GetValues keeps them apart. Code that needs
  // single values should use the latter, since a value may itself contain a comma.
  EXPECT_EQ(response.headers->Get("set-cookie"), "a=1,b=2");
  EXPECT_EQ(response.headers->GetValues("SET-COOKIE"), (std::vector<std::string>{"a=1", "b=2"}));
  EXPECT_EQ(response.headers->Get("Middle"), "padded");
  EXPECT_EQ(response.headers->Get("Absent"), std::nullopt);
  EXPECT_EQ(response.contentType, "text/plain");
}

TEST(HttpClientNoAnswerTest, EveryRequestWithoutAUsableAnswerEndsWithTimeoutAndIsLogged) {
  test_support::RefusingPort refusing;
  test_support::SilentServer silent;
  // The header promises 100 bytes, but only the 9 bytes of the text follow. Even though status 200
  // was received, the request must end as a failure and hand over no partial content.
  test_support::CannedServer cutShort("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nonly part");
  test_support::CannedServer notHttp("SSH-2.0-something else entirely\r\n");
  struct Case {
    std::string what;
    LuaRequest req;
    std::string logged;  // part of the error text
  };
  const std::vector<Case> cases = {
      {"a refused connection", {"GET", refusing.Url("/x"), {}, std::nullopt}, ""},
      {"a server that never answers", {"GET", silent.Url("/x"), {}, std::nullopt}, ""},
      {"an answer cut short", {"GET", cutShort.Url("/x"), {}, std::nullopt}, ""},
      {"an answer that is not HTTP", {"GET", notHttp.Url("/x"), {}, std::nullopt}, ""},
      {"an address that is no address", {"GET", "not an address", {}, std::nullopt}, ""},
      {"a protocol other than http", {"GET", "file:///etc/hostname", {}, std::nullopt}, ""},
      {"a header that would add a line",
       {"GET", refusing.Url("/x"), {{"X-Evil", "a\r\nHost: elsewhere"}}, std::nullopt},
       "line break"},
      {"a method that is no method",
       {"GET /elsewhere", refusing.Url("/x"), {}, std::nullopt},
       "request method"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own world and client, so nothing left from one failure can affect the
    // next.
    struct Fixture : net_test::HttpClientFixture {
      using HttpClientFixture::client;
      using HttpClientFixture::Send;
    } fixture;
    // Set to one second so that the server that never answers ends the wait soon. The client's
    // default would be ten minutes.
    fixture.client.timeoutMs = 1000;
    engine::LogCapture log;
    LuaResponse response = fixture.Send(c.req);
    EXPECT_EQ(response.rcode, ResultCode::Timeout);
    EXPECT_EQ(response.statusCode, 0);
    EXPECT_FALSE(response.content.has_value());
    EXPECT_EQ(response.headers, nullptr);
    EXPECT_FALSE(response.contentType.has_value());
    EXPECT_EQ(response.contentLength, 0);
    // Bad input and network trouble are reported in the same way, with one error line for each
    // request.
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Error);
    const std::string& line = log.Lines()[0].text;
    const std::string prefix = "[Zerun][HttpClient] failed to send request to " + c.req.url + ": ";
    EXPECT_TRUE(line.starts_with(prefix)) << line;
    // There must be some text after the prefix. Most cases leave its wording open, as it comes
    // from below the client; the line break and the bad method have a fixed part, which also shows
    // that they are refused before the closed port is tried.
    EXPECT_GT(line.size(), prefix.size()) << "the error is told";
    EXPECT_NE(line.find(c.logged), std::string::npos) << line;
  }
}

TEST(HttpClientTimeoutTest, TheTimeoutIsTheWholeSecondsOfTimeoutMs) {
  struct Case {
    std::int32_t timeoutMs;
    int seconds;
  };
  // Fractions are dropped, so 1999 gives 1, but a positive time below a second is raised to 1 so
  // that it does not turn into 0. Zero and negative settings both give 0.
  for (const Case& c :
       std::vector<Case>{{600000, 600}, {1500, 1}, {1999, 1}, {2000, 2}, {999, 1}, {1, 1}, {0, 0}, {-5, 0}}) {
    EXPECT_EQ(HttpClient::TimeoutSeconds(c.timeoutMs), c.seconds) << c.timeoutMs;
  }
}

TEST_F(HttpClientTest, EachCallbackRunsOnceOnALaterFrameAndNeverInsideTheSendingCall) {
  test_support::RefusingPort refusing;
  int answered = 0;
  int failed = 0;
  client.GetAsync(server.Url("/page"), [&](const LuaResponse&) { ++answered; });
  client.GetAsync(refusing.Url(), [&](const LuaResponse&) { ++failed; });
  // A space is not allowed in a header name, so this request fails without reaching the network.
  // Even then its callback has to wait for a later frame, which the next check confirms.
  LuaRequest bad{"GET", server.Url("/page"), {{"Bad Name", "x"}}, std::nullopt};
  client.SendAsync(bad, [&](const LuaResponse&) { ++failed; });
  EXPECT_EQ(answered + failed, 0);
  ASSERT_TRUE(test_support::StepUntil(world, [&] { return answered == 1 && failed == 2; }));
  // More frames after the expected counts are reached would reveal a callback that runs twice.
  test_support::StepFrames(world, 5);
  EXPECT_EQ(answered, 1);
  EXPECT_EQ(failed, 2);
  EXPECT_FALSE(world.HasPendingWork());
}

TEST_F(HttpClientTest, RequestsWithoutACallbackAreStillSent) {
  client.GetAsync(server.Url("/echo"), nullptr);
  // With no callback to wait for, the test watches the server's list. It takes the lock in each
  // check because the handler may be adding to the list at that moment.
  ASSERT_TRUE(test_support::StepUntil(world, [&] {
    std::lock_guard lock(mutex);
    return !received.empty();
  }));
  // Arrival at the server is not the end. The client still has to take in the answer and finish
  // without calling the null callback.
  ASSERT_TRUE(test_support::StepUntil(world, [&] { return !world.HasPendingWork(); }));
}

TEST_F(HttpClientTest, ACallbackThatThrowsEndsOnlyItsOwnRequest) {
  std::vector<std::exception_ptr> uncaught;
  engine::UncaughtErrorListener listener([&](std::exception_ptr error) { uncaught.push_back(error); });
  engine::LogCapture log;
  std::vector<int> answers(20, 0);
  for (int i = 0; i < 20; ++i) {
    // The number is captured by value because the loop has moved on by the time the callback runs,
    // while the vector of counts is captured by reference and outlives the stepping below.
    client.GetAsync(server.Url("/id/" + std::to_string(i)), [&answers, i](const LuaResponse& response) {
      // Counted before the throw, so the failing callbacks are part of the comparison with twenty
      // ones.
      ++answers[i];
      if (i % 5 == 0) throw std::runtime_error("callback " + std::to_string(i) + " gave up");
      EXPECT_EQ(Text(*response.content), std::to_string(i));
    });
  }
  ASSERT_TRUE(test_support::StepUntil(world, [&] { return !world.HasPendingWork(); }));
  EXPECT_EQ(answers, std::vector<int>(20, 1));
  // The callbacks that throw are 0, 5, 10 and 15, which makes 4.
  EXPECT_EQ(uncaught.size(), 4u);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "[Zerun][HttpClient] callback of the request to " +
                                                        server.Url("/id/5") + " failed: callback 5 gave up"));
}

TEST_F(HttpClientTest, TheCreationCallbackSeesTheRequestBeforeItIsSentAndCanFollowItsProgress) {
  std::vector<HttpContext> contexts;
  std::optional<LuaResponse> answer;
  client.SendAsync(
      {"GET", server.Url("/page"), {}, std::nullopt}, [&](const LuaResponse& r) { answer = r; },
      [&](const HttpContext& context) {
        ASSERT_NE(context.www, nullptr);
        EXPECT_FALSE(context.www->IsSent());
        EXPECT_EQ(context.www->Url(), server.Url("/page"));
        // The context is copied and used after the callback has returned and the request has
        // finished, which is how a progress display would hold it.
        contexts.push_back(context);
      });
  // Unlike the answer callback, this one runs inside SendAsync, so no frame has been stepped yet.
  ASSERT_EQ(contexts.size(), 1u) << "called while the request is being made";
  EXPECT_EQ(contexts[0].GetProgress(), 0.0f);
  ASSERT_TRUE(test_support::StepUntil(world, [&] { return answer.has_value(); }));
  EXPECT_EQ(contexts[0].GetProgress(), 1.0f);
  // A context without a request reports 0 instead of reaching through its null pointer.
  EXPECT_EQ(HttpContext().GetProgress(), 0.0f);
}

TEST_F(HttpClientTest, ACreationCallbackThatThrowsEndsItsRequestWithoutSendingIt) {
  std::vector<std::exception_ptr> uncaught;
  engine::UncaughtErrorListener listener([&](std::exception_ptr error) { uncaught.push_back(error); });
  engine::LogCapture log;
  std::optional<LuaResponse> answer;
  client.SendAsync(
      {"GET", server.Url("/echo"), {}, std::nullopt}, [&](const LuaResponse& r) { answer = r; },
      [](const HttpContext&) { throw std::runtime_error("no progress bar"); });
  ASSERT_TRUE(test_support::StepUntil(world, [&] { return answer.has_value(); }));
  // The caller still gets an answer, in the form of the usual failure, so code that waits for the
  // callback isn't left hanging.
  EXPECT_EQ(answer->rcode, ResultCode::Timeout);
  EXPECT_EQ(uncaught.size(), 1u);
  std::lock_guard lock(mutex);
  // The exception came before sending, so nothing may have arrived at the server.
  EXPECT_TRUE(received.empty());
}

TEST_F(HttpClientTest, RequestsInFlightWhenTheClientIsDestroyedAllGetTheFailureOnce) {
  std::vector<int> calls(20, 0);
  // The starting value 1 differs from the Timeout code, which is -1, so an entry that no callback
  // wrote would fail the comparison.
  std::vector<std::int32_t> codes(20, 1);
  for (int i = 0; i < 20; ++i) {
    client.GetAsync(server.Url("/id/" + std::to_string(i)), [&calls, &codes, i](const LuaResponse& response) {
      ++calls[i];
      codes[i] = response.rcode;
    });
  }
  engine::LogCapture log;
  // Destroy only marks the object, and it goes at the end of the step below. The callbacks follow
  // in the next frame, so the further steps are needed before the counts are read.
  world.Destroy(client.GetSceneObject());
  world.Step(0.016f);
  test_support::StepFrames(world, 5);
  EXPECT_EQ(calls, std::vector<int>(20, 1));
  EXPECT_EQ(codes, std::vector<std::int32_t>(20, ResultCode::Timeout));
  EXPECT_FALSE(world.HasPendingWork());
  // No transfer may outlive its client, or the web layer would go on working for a request whose
  // callback has already been told of the failure.
  EXPECT_EQ(engine::WebRequests::Of(world).ActiveCount(), 0u);
}

// The client frames the body itself: a caller's Content-Length or Transfer-Encoding that contradicted it
// would leave bytes on a kept connection for the server to read as the next request (here a GET of
// /id/666 in the body), or keep the server waiting for a body that never comes.
TEST_F(HttpClientTest, ACallersFramingHeadersAreRefusedWithAnErrorNamingThem) {
  const std::string smuggled = "GET /id/666 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  struct Case {
    std::string method;
    Header header;
  };
  // The first two would contradict the body that the client writes itself. PUT sends no content,
  // so a length of 5 would announce bytes that never follow.
  const std::vector<Case> cases = {
      {"POST", {"Content-Length", "2"}},
      {"POST", {"transfer-encoding", "chunked"}},
      {"PUT", {"Content-Length", "5"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + c.header.Key);
    engine::LogCapture log;
    // With a Content-Length of 2 the server would take ab as the body and read the rest as a
    // second request.
    LuaResponse refused = Send({c.method, server.Url("/echo"), {c.header}, ToBytes("ab" + smuggled)});
    EXPECT_EQ(refused.rcode, ResultCode::Timeout);
    EXPECT_EQ(refused.statusCode, 0);
    ASSERT_EQ(log.Lines().size(), 1u);
    // The error repeats the header as the caller spelled it, here also in lowercase, so it can be
    // found in the calling code.
    EXPECT_NE(log.Lines()[0].text.find(c.header.Key + " is written by the web layer"), std::string::npos)
        << log.Lines()[0].text;
    // A following request must get its own answer, 1. If bytes had been left on a kept connection,
    // it could have received 666, the answer to the hidden request.
    LuaResponse next = Get(server.Url("/id/1"));
    EXPECT_EQ(next.statusCode, 200);
    EXPECT_EQ(Text(*next.content), "1");
  }
  std::lock_guard lock(mutex);
  EXPECT_TRUE(received.empty()) << "no refused request reached the server";
}

TEST_F(HttpClientTest, AnAddressWithANulIsRefusedInsteadOfSentCutShort) {
  engine::LogCapture log;
  // The length 11 is given explicitly, for the NUL and the ten characters of /elsewhere. Built
  // from the literal alone, the string would end at the NUL and add nothing to the address.
  LuaResponse response = Get(server.Url("/echo") + std::string("\0/elsewhere", 11));
  EXPECT_EQ(response.rcode, ResultCode::Timeout);
  ASSERT_EQ(log.Lines().size(), 1u);
  // The log shows the NUL as the visible text \x00 and keeps what follows it, so the line tells
  // the whole address and not just the part before the NUL.
  EXPECT_NE(log.Lines()[0].text.find("/echo\\x00/elsewhere: engine::WebRequest::Send: byte "),
            std::string::npos)
      << log.Lines()[0].text;
  std::lock_guard lock(mutex);
  EXPECT_TRUE(received.empty());
}

TEST(HttpClientInstanceTest, TheInstanceIsTheComponentOfTheHttpClientObject) {
  EXPECT_EQ(HttpClient::Instance(), nullptr) << "no world";
  engine::World world;
  EXPECT_EQ(HttpClient::Instance(), nullptr);
  engine::SceneObject& object = world.CreateSceneObject("Http Client");
  // The object is inactive while the component is added, so the component exists and has a valid
  // reference but is not yet found as the instance. Activating the object makes it so.
  object.SetActive(false);
  HttpClient& client = object.AddComponent<HttpClient>();
  EXPECT_EQ(HttpClient::Instance(), nullptr) << "not created while inactive";
  object.SetActive(true);
  EXPECT_EQ(HttpClient::Instance(), &client);
  EXPECT_EQ(client.timeoutMs, 600000);
  EXPECT_EQ(client.messageId(), 10000u);

  world.LoadScene();
  EXPECT_EQ(HttpClient::Instance(), &client) << "it survives scene loads";
  // Once its object is destroyed, Instance gives null again and not a pointer to the dead
  // component, so callers must check the result.
  world.DestroyImmediate(object);
  EXPECT_EQ(HttpClient::Instance(), nullptr);
}

TEST(HttpClientInstanceTest, WhenTheRegisteredClientGoesTheOneOnTheNamedObjectIsFound) {
  engine::World world;
  HttpClient& first = world.CreateSceneObject("Http Client").AddComponent<HttpClient>();
  // Both objects have the same name and both carry a client. After the later one is destroyed,
  // Instance has to find the earlier one by that name instead of returning null.
  engine::SceneObject& later = world.CreateSceneObject("Http Client");
  later.AddComponent<HttpClient>();
  world.DestroyImmediate(later);
  EXPECT_EQ(HttpClient::Instance(), &first);
}

TEST(HttpClientLogTest, LogWritesTaggedInformation) {
  engine::LogCapture log;
  HttpClient::Log("sent 3 requests");
  ASSERT_EQ(log.Lines().size(), 1u);
  EXPECT_EQ(log.Lines()[0].level, engine::LogLevel::Info);
  EXPECT_EQ(log.Lines()[0].text, "[Zerun][HttpClient] sent 3 requests");
}

}  // namespace
