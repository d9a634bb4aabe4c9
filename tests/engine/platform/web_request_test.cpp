/*
 * Tests the engine's HTTP requests against servers on the loopback interface. A test configures a
 * WebRequest, sends it into a World and steps that world until the Completion is done; the answer
 * is then read from the request. Handlers run on the server's threads while the test steps frames
 * on its own, so what they record goes through the mutex in Seen or through atomics. Tests that
 * depend on raw bytes, a missing body or a slow one use plain socket servers in place of httplib.
 */
#include "engine/platform/web_request.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/platform/web_requests.h"
#include "engine/world.h"
#include "support/loopback_server.h"

namespace {

using test_support::LoopbackServer;
using test_support::StepUntil;

std::string Text(const engine::Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// What the server saw of each request.
struct Seen {
  // Guards both members below: handlers write them on server threads while the test reads.
  std::mutex mutex;
  std::vector<httplib::Request> requests;
  // Each open connection of the client has its own source port, so distinct ports count
  // connections: five requests over one connection leave one entry.
  std::set<int> remotePorts;

  void Record(const httplib::Request& req) {
    std::lock_guard lock(mutex);
    requests.push_back(req);
    remotePorts.insert(req.remote_port);
  }
  // Needs at least one recorded request, since back() of an empty vector is undefined. Returns a
  // copy, so the caller can read it after the lock is released.
  httplib::Request Last() {
    std::lock_guard lock(mutex);
    return requests.back();
  }
  // The first request for this path; an empty one when none came.
  httplib::Request First(const std::string& path) {
    std::lock_guard lock(mutex);
    auto found =
        std::find_if(requests.begin(), requests.end(), [&](const auto& r) { return r.path == path; });
    return found == requests.end() ? httplib::Request() : *found;
  }
  std::size_t Connections() {
    std::lock_guard lock(mutex);
    return remotePorts.size();
  }
};

class WebRequestTest : public ::testing::Test {
 protected:
  WebRequestTest()
      : server([this](httplib::Server& s) {
          // Answers with method, space and body, so a GET without a body yields "GET " with the
          // space at its end.
          auto echo = [this](const httplib::Request& req, httplib::Response& res) {
            seen.Record(req);
            res.set_content(req.method + " " + req.body, "text/plain");
          };
          s.Get("/echo", echo);
          s.Post("/echo", echo);
          s.Put("/echo", echo);
          s.Patch("/echo", echo);
          s.Delete("/echo", echo);
          s.Options("/echo", echo);
          // Both hops set X-Hop, with different values, so a test can tell whose headers it was
          // given.
          s.Get("/moved", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Hop", "first");
            res.set_redirect("/target");
          });
          s.Get("/target", [](const httplib::Request&, httplib::Response& res) {
            res.set_header("X-Hop", "second");
            res.set_content("arrived", "text/plain");
          });
          // Counts the handlers running at this moment and keeps the highest count in `most`.
          s.Get("/slow", [this](const httplib::Request&, httplib::Response& res) {
            int now = ++running;
            int seenMost = most.load();
            // Raises `most` to `now` without a lock. A failed exchange reloads seenMost: with now
            // 5 and most 3, if another thread stores 4 first, the loop compares 5 with 4 and tries
            // again; if it stores 6, the loop ends and 6 stays.
            while (now > seenMost && !most.compare_exchange_weak(seenMost, now)) {
            }
            // Long enough for handlers of parallel requests to overlap; otherwise `most` could
            // stay at 1.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            --running;
            res.set_content("done", "text/plain");
          });
        }) {}

  // Sends and steps until the request is done.
  void Run(engine::WebRequest& request) {
    engine::Completion<void> done = request.Send(world);
    // A failed ASSERT returns only from this function and the test goes on, so callers check the
    // response code themselves.
    ASSERT_TRUE(StepUntil(world, [&] { return done.IsDone(); })) << request.Url();
  }

  // Members are destroyed in reverse order: the world first, with requests still in it, then the
  // server, and last the records and counters its handlers write to. Keep `server` below them.
  Seen seen;
  std::atomic<int> running{0};
  std::atomic<int> most{0};
  LoopbackServer server;
  engine::World world;
};

TEST_F(WebRequestTest, RunsOnlyInFramesAndCountsAsPendingWorkUntilDone) {
  engine::WebRequest request(server.Url("/echo"));
  engine::Completion<void> done = request.Send(world);
  EXPECT_TRUE(request.IsSent());
  EXPECT_EQ(engine::WebRequests::Of(world).ActiveCount(), 1u);
  EXPECT_TRUE(world.HasPendingWork());
  // Ample time for an answer over loopback, so a transfer that ran on a thread of its own would be
  // finished by now.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(done.IsDone()) << "nothing moves between frames";
  ASSERT_TRUE(StepUntil(world, [&] { return done.IsDone(); }));
  EXPECT_TRUE(request.IsDone());
  EXPECT_EQ(request.Error(), "");
  EXPECT_EQ(request.ResponseCode(), 200);
  EXPECT_EQ(Text(request.DownloadedBytes()), "GET ");
  // The server sent Content-Type; the lookup ignores case.
  EXPECT_EQ(request.GetResponseHeader("content-TYPE"), "text/plain");
  EXPECT_EQ(request.DownloadProgress(), 1.0f);
  EXPECT_EQ(engine::WebRequests::Of(world).ActiveCount(), 0u);
  EXPECT_FALSE(world.HasPendingWork());
}

// A POST, PUT or PATCH without a body still announces a length of 0, while a GET or OPTIONS
// without one sends no Content-Length at all.
TEST_F(WebRequestTest, MethodsCarryTheirBodyOrSayTheyHaveNone) {
  struct Case {
    std::string method;
    std::optional<std::string> body;
    std::string expectedBody;
    std::string expectedLength;  // of the Content-Length the server saw; "" for none
  };
  const std::vector<Case> cases = {
      {"GET", std::nullopt, "", ""},   {"POST", std::nullopt, "", "0"},      {"POST", "form", "form", "4"},
      {"PUT", std::nullopt, "", "0"},  {"PUT", "put body", "put body", "8"}, {"PATCH", std::nullopt, "", "0"},
      {"DELETE", "gone", "gone", "4"}, {"OPTIONS", std::nullopt, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + (c.body ? " with a body" : ""));
    engine::WebRequest request(server.Url("/echo"), c.method);
    // Only cases with a body set one. An absent body and the empty string are different things
    // here, which is why the field is optional.
    if (c.body) request.SetUploadBody(engine::Bytes(c.body->begin(), c.body->end()), "application/x-test");
    Run(request);
    EXPECT_EQ(request.ResponseCode(), 200) << request.Error();
    httplib::Request received = seen.Last();
    EXPECT_EQ(received.method, c.method);
    EXPECT_EQ(received.body, c.expectedBody);
    EXPECT_EQ(received.get_header_value("Content-Length"), c.expectedLength);
    EXPECT_EQ(received.get_header_value("Content-Type"), c.body ? "application/x-test" : "");
    // The length is known up front, so nothing is sent in chunks, and no Expect header makes the
    // client wait for a go-ahead before the body.
    EXPECT_FALSE(received.has_header("Transfer-Encoding"));
    EXPECT_FALSE(received.has_header("Expect"));
  }
}

// An answer to HEAD may announce a length although no body follows. A client that waited for those
// bytes would hang until it timed out.
TEST_F(WebRequestTest, HeadGetsTheHeadersWithoutWaitingForABody) {
  engine::WebRequest request(server.Url("/echo"), "HEAD");
  Run(request);
  EXPECT_EQ(request.ResponseCode(), 200) << request.Error();
  EXPECT_TRUE(request.DownloadedBytes().empty());
}

TEST_F(WebRequestTest, RequestHeadersGoOutAsSetAndAContentTypeHeaderWinsOverTheBodys) {
  // Keeps the request as raw text, so spelling, blanks and line ends can be checked, which parsed
  // headers would not show.
  test_support::CannedServer canned("HTTP/1.1 200 OK\r\nContent-Length: 0\r\n\r\n");
  engine::WebRequest request(canned.Url("/"), "POST");
  // "binary" would become the Content-Type; the header set below replaces it, and the search
  // further down proves it is gone.
  request.SetUploadBody(engine::Bytes{'x'}, "binary");
  request.SetRequestHeader("X-Token", "first");
  request.SetRequestHeader("x-token", "second");  // the same header, whatever its case
  request.SetRequestHeader("content-type", "application/json");
  request.SetRequestHeader("X-Empty", "");
  request.SetRequestHeader("X-Padded", "  value\t");
  // Five calls, four headers: the second X-Token replaced the value of the first and kept its
  // spelling, as the bytes sent show.
  ASSERT_EQ(request.RequestHeaders().size(), 4u);
  Run(request);
  ASSERT_EQ(request.ResponseCode(), 200) << request.Error();
  std::string head = canned.LastRequest();
  EXPECT_NE(head.find("\r\nX-Token: second\r\n"), std::string::npos) << head;
  EXPECT_EQ(head.find("first"), std::string::npos) << head;
  EXPECT_NE(head.find("\r\ncontent-type: application/json\r\n"), std::string::npos) << head;
  EXPECT_EQ(head.find("binary"), std::string::npos) << head;
  // An empty value must still be sent. libcurl reads "Name:" with nothing after it as a wish to
  // remove the header, so this case needs its own form.
  EXPECT_NE(head.find("\r\nX-Empty:\r\n"), std::string::npos) << head;
  // Blanks around a value are trimmed: "  value" with a tab behind it goes out as "value".
  EXPECT_NE(head.find("\r\nX-Padded: value\r\n"), std::string::npos) << head;
  EXPECT_NE(head.find("\r\nContent-Length: 1\r\n"), std::string::npos) << head;
}

TEST_F(WebRequestTest, HeadersThatWouldSplitTheRequestAreRefused) {
  struct Case {
    std::string name;
    std::string value;
  };
  // The value with the NUL is built with its length of 3; from a plain literal the string would
  // end after "a" and the case would test nothing. The last four cases break the name, not the
  // value.
  const std::vector<Case> cases = {
      {"X-Bad", "a\r\nX-Injected: yes"},
      {"X-Bad", "a\nb"},
      {"X-Bad", std::string("a\0b", 3)},
      {"X Bad", "a"},
      {"X-Bad:", "a"},
      {"", "a"},
      {"X-\r\nBad", "a"},
  };
  for (const Case& c : cases) {
    engine::WebRequest request(server.Url("/echo"));
    EXPECT_THROW(request.SetRequestHeader(c.name, c.value), std::invalid_argument) << c.name;
    EXPECT_TRUE(request.RequestHeaders().empty());
  }
  // The constructor takes any method text; the check comes in Send, and a refused request stays
  // unsent.
  engine::WebRequest badMethod(server.Url("/echo"), "GET /other HTTP/1.1\r\nX:");
  EXPECT_THROW(badMethod.Send(world), std::invalid_argument);
  EXPECT_FALSE(badMethod.IsSent());
}

TEST_F(WebRequestTest, FramingHeadersAreTheTransportsAndARequestCannotSetThem) {
  for (std::string name : {"Content-Length", "content-length", "Transfer-Encoding", "TRANSFER-encoding"}) {
    engine::WebRequest request(server.Url("/echo"), "PUT");
    // Caught by hand, not with EXPECT_THROW, because the message has to name the header in the
    // caller's own spelling.
    try {
      // This request has no body. Announcing 5 bytes would leave the server waiting for them, or
      // taking the start of the next request on the connection for them.
      request.SetRequestHeader(name, "5");
      ADD_FAILURE() << name << " was accepted";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
    }
    EXPECT_TRUE(request.RequestHeaders().empty());
  }
}

// A NUL cuts the address short where libcurl reads it, so that another address than the one given
// would be fetched; the other bytes are no part of an address.
TEST_F(WebRequestTest, AddressesWithControlCharactersOrSpacesAreRefusedWhenSent) {
  struct Case {
    std::string url;
    std::string told;
  };
  const std::string base = server.Url("/echo");
  // The first literal is 11 bytes long, the NUL and the ten of "/elsewhere", so its length is
  // given. The NUL follows the base address directly, so its position, counted from zero, is
  // base.size().
  const std::vector<Case> cases = {
      {base + std::string("\0/elsewhere", 11),
       "byte " + std::to_string(base.size()) + " of the address is a NUL"},
      {base + "\r\nX-Injected: 1", "the control character 0x0d"},
      {base + "?a=b c", "a space"},
      {base + "\t", "the control character 0x09"},
      {base + "\x7f", "the control character 0x7f"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.told);
    engine::WebRequest request(c.url);
    try {
      request.Send(world);
      ADD_FAILURE() << "sent";
    } catch (const std::invalid_argument& e) {
      EXPECT_NE(std::string(e.what()).find(c.told), std::string::npos) << e.what();
    }
    EXPECT_FALSE(request.IsSent());
  }
  // Gives a request that was wrongly queued a few frames to reach the server before the record is
  // checked.
  test_support::StepFrames(world, 3);
  std::lock_guard lock(seen.mutex);
  EXPECT_TRUE(seen.requests.empty()) << "nothing reached the server";
}

TEST_F(WebRequestTest, ARequestIsConfiguredBeforeItIsSentAndSentOnce) {
  engine::WebRequest request(server.Url("/echo"));
  // Runs to the end first: being done does not make a request configurable or sendable again.
  Run(request);
  EXPECT_THROW(request.Send(world), std::logic_error);
  EXPECT_THROW(request.SetRequestHeader("X-Late", "1"), std::logic_error);
  EXPECT_THROW(request.SetUploadBody({}, "binary"), std::logic_error);
  EXPECT_THROW(request.SetTimeout(1), std::logic_error);
  EXPECT_THROW(request.SetMaxResponseBytes(1), std::logic_error);
  EXPECT_THROW(request.SetLowSpeedLimit(1, 1), std::logic_error);
}

TEST_F(WebRequestTest, RedirectsAreFollowedAndOnlyTheFinalAnswerCounts) {
  engine::WebRequest request(server.Url("/moved"));
  Run(request);
  EXPECT_EQ(request.ResponseCode(), 200) << request.Error();
  EXPECT_EQ(Text(request.DownloadedBytes()), "arrived");
  EXPECT_EQ(request.GetResponseHeader("X-Hop"), "second");
  // The headers of every hop pass through the transport. If those of the redirect were kept, X-Hop
  // would be listed twice.
  EXPECT_EQ(std::count_if(request.ResponseHeaders().begin(), request.ResponseHeaders().end(),
                          [](const auto& h) { return h.first == "X-Hop"; }),
            1);
}

// Two servers on two origins, `here` and `there` (another port of 127.0.0.1). /hop/STATUS/WHERE/PATH
// redirects with that status to PATH on `here`, on `there`, or on `here` by the name localhost (the same
// port, another host); /land answers with the method and the body it got.
class WebRequestRedirectTest : public ::testing::Test {
 protected:
  // Both servers get the same routes but record into their own Seen, so a test can tell which of
  // them a request reached.
  void Routes(httplib::Server& s, Seen& seen) {
    // The pattern takes off one hop, since \w+ cannot cross a slash and (.*) takes the rest.
    // /hop/302/there/hop/302/here/land goes to /hop/302/here/land on `there`, which redirects to
    // /land on `here`.
    auto hop = [this, &seen](const httplib::Request& req, httplib::Response& res) {
      seen.Record(req);
      std::string where = req.matches[2].str();
      std::string base = where == "there"       ? there.Url("")
                         : where == "localhost" ? "http://localhost:" + std::to_string(here.Port())
                                                : here.Url("");
      res.status = std::stoi(req.matches[1].str());
      res.set_header("Location", base + "/" + req.matches[3].str());
    };
    s.Get(R"(/hop/(\d+)/(\w+)/(.*))", hop);
    s.Post(R"(/hop/(\d+)/(\w+)/(.*))", hop);
    s.Put(R"(/hop/(\d+)/(\w+)/(.*))", hop);
    auto land = [&seen](const httplib::Request& req, httplib::Response& res) {
      seen.Record(req);
      res.set_content(req.method + " " + req.body, "text/plain");
    };
    s.Get("/land", land);
    s.Post("/land", land);
  }

  // Sends and steps until done; what the landing server saw of the last request.
  void Run(engine::WebRequest& request) {
    engine::Completion<void> done = request.Send(world);
    ASSERT_TRUE(StepUntil(world, [&] { return done.IsDone(); })) << request.Url();
  }

  Seen hereSeen;
  Seen thereSeen;
  // These routes use `there`, which is constructed after this server. That works because a handler
  // looks at it only when a request arrives, and none is sent before the fixture is complete.
  LoopbackServer here{[this](httplib::Server& s) { Routes(s, hereSeen); }};
  LoopbackServer there{[this](httplib::Server& s) { Routes(s, thereSeen); }};
  engine::World world;
};

// An origin is scheme, host and port: a redirect that leaves it must not carry the request's own
// headers (tokens, keys) to the other one, and they stay dropped for the rest of the way.
TEST_F(WebRequestRedirectTest, TheRequestsHeadersFollowOnlyRedirectsWithinItsOrigin) {
  struct Case {
    std::string path;
    // The server whose last request is the landing one; it differs from case to case.
    Seen* landing;
    bool headersArrive;
  };
  // The second case chains two redirects within one origin and keeps the headers. The localhost
  // case reaches the same server and port under another host name, which is already another
  // origin. The last one leaves and comes back: it lands on the origin it started from, yet the
  // headers stay dropped.
  const std::vector<Case> cases = {
      {"/hop/302/here/land", &hereSeen, true},
      {"/hop/301/here/hop/307/here/land", &hereSeen, true},
      {"/hop/302/there/land", &thereSeen, false},
      {"/hop/308/localhost/land", &hereSeen, false},
      {"/hop/302/there/hop/302/here/land", &hereSeen, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    engine::WebRequest request(here.Url(c.path));
    request.SetRequestHeader("X-Token", "secret");
    request.SetRequestHeader("Authorization", "Bearer secret");
    Run(request);
    ASSERT_EQ(request.ResponseCode(), 200) << request.Error();
    EXPECT_EQ(Text(request.DownloadedBytes()), "GET ");
    httplib::Request landed = c.landing->Last();
    EXPECT_EQ(landed.path, "/land");
    EXPECT_EQ(landed.has_header("X-Token"), c.headersArrive);
    EXPECT_EQ(landed.has_header("Authorization"), c.headersArrive);
    // Looks the request up by path: where the landing is on the same server, Last() would return
    // the landing request instead.
    EXPECT_EQ(hereSeen.First(c.path).get_header_value("X-Token"), "secret") << "the first hop has them";
  }
}

TEST_F(WebRequestRedirectTest, RedirectsKeepOrDropTheMethodAndBodyAsTheirStatusSays) {
  struct Case {
    std::string method;
    int status;
    std::string answer;  // what /land got
  };
  // 301, 302 and 303 turn a POST into a GET without its body, and 303 does so for a PUT too; 307
  // and 308 repeat method and body unchanged.
  const std::vector<Case> cases = {
      {"POST", 301, "GET "},      {"POST", 302, "GET "},      {"POST", 303, "GET "},
      {"POST", 307, "POST form"}, {"POST", 308, "POST form"}, {"PUT", 303, "GET "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method + " " + std::to_string(c.status));
    // Starts on `there` and lands on `here`, so the 307 and 308 cases also show that the body,
    // unlike the request's own headers, does cross to another origin.
    engine::WebRequest request(there.Url("/hop/" + std::to_string(c.status) + "/here/land"), c.method);
    request.SetUploadBody(engine::Bytes{'f', 'o', 'r', 'm'}, "application/x-www-form-urlencoded");
    Run(request);
    ASSERT_EQ(request.ResponseCode(), 200) << request.Error();
    EXPECT_EQ(Text(request.DownloadedBytes()), c.answer);
  }
}

TEST_F(WebRequestRedirectTest, AnEndlessRedirectFailsAfterThirtyTwoHops) {
  std::string path = "/land";
  // Puts 33 hops in front of /land, one more than are followed. The chain does end, so a limit of
  // 33 would reach /land and fail this test.
  for (int i = 0; i < 33; ++i) path = "/hop/302/here" + path;
  engine::WebRequest request(here.Url(path));
  Run(request);
  EXPECT_EQ(request.Error(), "Maximum (32) redirects followed");
  // Redirect answers did arrive, but a failed request reports no status, not the 302 of the last
  // hop.
  EXPECT_EQ(request.ResponseCode(), 0);
}

// A scheme that is not spoken ends the request with an error once it runs. Send does not throw
// here, as it does for an address with control characters.
TEST_F(WebRequestTest, OnlyHttpAndHttpsAreSpoken) {
  for (std::string url : {"file:///etc/passwd", "ftp://127.0.0.1/", "gopher://127.0.0.1/"}) {
    engine::WebRequest request(url);
    Run(request);
    EXPECT_NE(request.Error(), "") << url;
    EXPECT_EQ(request.ResponseCode(), 0) << url;
    EXPECT_TRUE(request.DownloadedBytes().empty()) << url;
  }
}

TEST_F(WebRequestTest, SequentialRequestsToOneHostReuseTheirConnection) {
  // The server closes a connection after five requests of its own accord.
  for (int i = 0; i < 5; ++i) {
    engine::WebRequest request(server.Url("/echo"));
    Run(request);
    ASSERT_EQ(request.ResponseCode(), 200) << request.Error();
  }
  // Each request object is destroyed before the next is made, so the open connection has to be
  // kept outside the requests.
  EXPECT_EQ(seen.Connections(), 1u);
}

TEST_F(WebRequestTest, ManyRequestsInFlightShareABoundedNumberOfConnections) {
  std::vector<std::unique_ptr<engine::WebRequest>> requests;
  std::vector<engine::Completion<void>> done;
  for (int i = 0; i < 40; ++i) {
    requests.push_back(std::make_unique<engine::WebRequest>(server.Url("/slow")));
    done.push_back(requests.back()->Send(world));
  }
  // Requests still waiting for a connection count as active too.
  EXPECT_EQ(engine::WebRequests::Of(world).ActiveCount(), 40u);
  ASSERT_TRUE(StepUntil(world, [&] {
    return std::all_of(done.begin(), done.end(), [](const auto& d) { return d.IsDone(); });
  }));
  for (const auto& request : requests) EXPECT_EQ(request->ResponseCode(), 200) << request->Error();
  EXPECT_GT(most.load(), 1) << "requests run side by side";
  // Seen from the server: no more than 16 handlers at once. With all 16 in use, 40 requests take
  // three rounds of 16, 16 and 8.
  EXPECT_LE(most.load(), 16);
}

TEST_F(WebRequestTest, AbortingOrDroppingARequestEndsItAtOnce) {
  engine::WebRequest aborted(server.Url("/slow"));
  engine::Completion<void> done = aborted.Send(world);
  // One frame lets the transfer get under way, so that Abort has something to end.
  world.Step(0.016f);
  aborted.Abort();
  // Done within the Abort call itself; no further frame is stepped.
  EXPECT_TRUE(done.IsDone());
  EXPECT_EQ(aborted.Error(), "aborted");
  EXPECT_EQ(engine::WebRequests::Of(world).ActiveCount(), 0u);

  auto dropped = std::make_unique<engine::WebRequest>(server.Url("/slow"));
  engine::Completion<void> droppedDone = dropped->Send(world);
  world.Step(0.016f);
  dropped.reset();
  // The completion outlives its request, so code waiting on it is released even though the request
  // was destroyed.
  EXPECT_TRUE(droppedDone.IsDone());
  EXPECT_EQ(engine::WebRequests::Of(world).ActiveCount(), 0u);
  // Later frames must get by without the destroyed request; a pointer left behind to it would be
  // used here.
  test_support::StepFrames(world, 3);
}

TEST_F(WebRequestTest, AMovedRequestGoesOnWhereItWasMovedTo) {
  engine::WebRequest first(server.Url("/echo"));
  engine::Completion<void> done = first.Send(world);
  // Moved twice while in flight, by construction and by assignment over a request never sent. The
  // completion taken from `first` must still finish and the answer must arrive in `third`, so
  // nothing may hold on to the address of the original object.
  engine::WebRequest second = std::move(first);
  engine::WebRequest third(server.Url("/echo"));
  third = std::move(second);
  ASSERT_TRUE(StepUntil(world, [&] { return done.IsDone(); }));
  EXPECT_EQ(third.ResponseCode(), 200) << third.Error();
  // A moved-from request throws when used, rather than reporting some empty state.
  EXPECT_THROW(first.IsDone(), std::logic_error);  // NOLINT(bugprone-use-after-move)
}

TEST(WebRequestWorldTest, AWorldThatEndsEndsItsRequestsAndTheNextWorldHasItsOwnLayer) {
  LoopbackServer server([](httplib::Server& s) {
    s.Get("/", [](const httplib::Request&, httplib::Response& res) { res.set_content("ok", "text/plain"); });
  });
  // Declared outside the block so that it outlives the world it is sent into.
  auto request = std::make_unique<engine::WebRequest>(server.Url());
  engine::Completion<void> done;
  {
    engine::World world;
    // The world ends right after this line without a single frame, so it is the world's
    // destruction that completes the request.
    done = request->Send(world);
  }
  EXPECT_TRUE(done.IsDone());
  EXPECT_EQ(request->Error(), "the world has ended");
  // Destroying the request must not reach back into the world, which is gone by now.
  request.reset();

  // Each round's world may lie at the address of the one before. A layer remembered by address and
  // not removed with its world would turn up here.
  for (int round = 0; round < 3; ++round) {
    engine::World world;
    engine::WebRequest next(server.Url());
    engine::Completion<void> nextDone = next.Send(world);
    ASSERT_TRUE(StepUntil(world, [&] { return nextDone.IsDone(); }));
    EXPECT_EQ(next.ResponseCode(), 200) << next.Error();
  }
}

// Sends its answer's head, then one byte of its body every 200 ms, for as long as the client waits.
class DripServer : public test_support::RawSocket {
 public:
  DripServer() {
    // Listens before the thread starts, so the address is usable as soon as the constructor
    // returns.
    Listen();
    thread_ = std::thread([this] { Serve(); });
  }
  // The order matters: the flag ends the sending loop, shutdown wakes an accept that no client
  // ever answered, and join waits until the thread has stopped using this object.
  ~DripServer() {
    stopping_ = true;
    ::shutdown(Fd(), SHUT_RDWR);
    thread_.join();
  }
  DripServer(const DripServer&) = delete;
  DripServer& operator=(const DripServer&) = delete;

 private:
  void Serve() {
    // Serves a single client, then the thread ends.
    int client = ::accept(Fd(), nullptr, nullptr);
    if (client < 0) return;
    char buffer[4096];
    ::recv(client, buffer, sizeof buffer, 0);
    // At one byte every 200 ms, 100000 bytes would take 20000 seconds, so the body never completes
    // within a test.
    std::string head = "HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n";
    ::send(client, head.data(), head.size(), MSG_NOSIGNAL);
    // Ends when the client hangs up, as send then fails. MSG_NOSIGNAL turns that into an error
    // return; without it SIGPIPE would end the test process.
    while (!stopping_ && ::send(client, "x", 1, MSG_NOSIGNAL) == 1) {
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ::close(client);
  }

  std::atomic<bool> stopping_{false};
  std::thread thread_;
};

TEST(WebRequestLimitTest, AnAnswerPastTheLimitFailsAsSoonAsItsLengthOrItsBytesSaySo) {
  const std::string big(5000, 'b');
  LoopbackServer server([&](httplib::Server& s) {
    s.Get("/big",
          [&](const httplib::Request&, httplib::Response& res) { res.set_content(big, "text/plain"); });
    s.Get("/chunked", [&](const httplib::Request&, httplib::Response& res) {
      // Called again and again with the bytes sent so far: ten writes of 500 make 5000, and the
      // next call ends the body. Chunks announce no total, so the client can find the limit passed
      // only by counting.
      res.set_chunked_content_provider("text/plain", [&](std::size_t offset, httplib::DataSink& sink) {
        if (offset < big.size()) {
          sink.write(big.data(), 500);
        } else {
          sink.done();
        }
        return true;
      });
    });
  });
  // Announces a megabyte and sends none of it: only the length can tell.
  test_support::CannedServer announced("HTTP/1.1 200 OK\r\nContent-Length: 1000000\r\n\r\n");
  struct Case {
    std::string what;
    std::string url;
    std::string method;
    std::int64_t limit;
    bool fails;
  };
  // The limit is inclusive: 5000 bytes pass a limit of 5000 and fail one of 4999. HEAD passes
  // although 1000000 is announced against 1000, because no body will come. A limit of 0 means
  // none.
  const std::vector<Case> cases = {
      {"a body past the limit", server.Url("/big"), "GET", 4999, true},
      {"a body of the limit's length", server.Url("/big"), "GET", 5000, false},
      {"a chunked body past the limit", server.Url("/chunked"), "GET", 4999, true},
      {"a chunked body within the limit", server.Url("/chunked"), "GET", 5000, false},
      {"an announced length past the limit", announced.Url("/"), "GET", 1000, true},
      {"the length a HEAD announces", announced.Url("/"), "HEAD", 1000, false},
      {"no limit", server.Url("/big"), "GET", 0, false},
  };
  engine::World world;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::WebRequest request(c.url, c.method);
    request.SetMaxResponseBytes(c.limit);
    engine::Completion<void> done = request.Send(world);
    ASSERT_TRUE(StepUntil(world, [&] { return done.IsDone(); }));
    if (c.fails) {
      EXPECT_EQ(request.Error(),
                "the answer is larger than the limit of " + std::to_string(c.limit) + " bytes");
      // Bytes that arrived before the limit was passed are not handed out as a partial answer.
      EXPECT_TRUE(request.DownloadedBytes().empty());
    } else {
      EXPECT_EQ(request.Error(), "");
      EXPECT_EQ(request.ResponseCode(), 200);
      EXPECT_EQ(request.DownloadedBytes().size(), c.method == "HEAD" ? 0u : big.size());
    }
  }
}

TEST(WebRequestLimitTest, ATransferTooSlowForLongerThanTheLowSpeedTimeFailsLongBeforeItsTimeout) {
  DripServer drip;
  engine::World world;
  engine::WebRequest request(drip.Url("/"));
  // Far beyond the 30 seconds the test waits, so the timeout cannot be what ends this request.
  request.SetTimeout(600);
  // Fewer than 50 bytes a second for 1 second counts as too slow; the server sends about 5.
  request.SetLowSpeedLimit(50, 1);
  engine::Completion<void> done = request.Send(world);
  ASSERT_TRUE(StepUntil(
      world, [&] { return done.IsDone(); }, std::chrono::seconds(30)));
  EXPECT_NE(request.Error().find("too slow"), std::string::npos) << request.Error();
}

TEST(WebRequestProgressTest, ProgressFollowsTheBodyAgainstItsAnnouncedLength) {
  constexpr std::size_t kSize = 256 * 1024;
  // Set by the test to let the handler, waiting on a server thread, send the second half.
  std::atomic<bool> release{false};
  LoopbackServer server([&](httplib::Server& s) {
    s.Get("/big", [&](const httplib::Request&, httplib::Response& res) {
      res.set_content_provider(kSize, "application/octet-stream",
                               [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                                 // Half at once, the rest when the test lets it go.
                                 if (offset >= kSize / 2) {
                                   while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                                 }
                                 // Each call sends half, 131072 bytes: the first at offset 0, the
                                 // second at 131072 after the wait.
                                 std::string chunk(kSize / 2, 'b');
                                 sink.write(chunk.data(), chunk.size());
                                 return true;
                               });
    });
  });
  engine::World world;
  engine::WebRequest request(server.Url("/big"));
  EXPECT_EQ(request.DownloadProgress(), 0.0f);
  engine::Completion<void> done = request.Send(world);
  // 131072 of 262144 bytes is exactly 0.5, and it stays there while the server holds back the
  // rest, so the checks below do not race with the transfer.
  ASSERT_TRUE(StepUntil(world, [&] { return request.DownloadProgress() >= 0.5f; }));
  EXPECT_LT(request.DownloadProgress(), 1.0f);
  EXPECT_FALSE(done.IsDone());
  release = true;
  ASSERT_TRUE(StepUntil(world, [&] { return done.IsDone(); }));
  EXPECT_EQ(request.DownloadProgress(), 1.0f);
  EXPECT_EQ(request.DownloadedBytes().size(), kSize);
}

}  // namespace
