/*
 * Tests the C++ WebSocket class, the engine connection beneath it and the address parser. The
 * connection tests share one pattern: callbacks record lines into a Calls, the world is stepped
 * until enough lines or a close have come, and the lines are compared with the server's own event
 * list where both ends matter. Callbacks run during world steps, not inside Connect, Send or
 * Close. The TLS tests build a server and world for each case, while the address tests need
 * neither.
 */
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/platform/web_socket_address.h"
#include "engine/platform/web_socket_connection.h"
#include "engine/platform/web_sockets.h"
#include "engine/uncaught_error.h"
#include "engine/world.h"
#include "net/web_socket.h"
#include "net/websocket_test_server.h"
#include "support/loopback_server.h"
#include "support/temp_dir.h"

namespace {

using namespace Zerun::Net;
using net_test::StepSocketsUntil;
using net_test::WebSocketTestServer;
using ::testing::AllOf;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Iterating as unsigned char keeps bytes above 0x7f from turning negative, so "\x00\xff" gives "00
// ff".
std::string Hex(const std::string& bytes) {
  std::string text;
  for (unsigned char byte : bytes) text += fmt::format("{}{:02x}", text.empty() ? "" : " ", byte);
  return text;
}

// Every callback of one connection, in order, with the frame each ran in.
struct Calls {
  std::vector<std::string> lines;
  // Runs parallel to `lines`: frames[i] is the frame in which lines[i] was recorded.
  std::vector<int> frames;
  bool closed = false;
};

class WebSocketTest : public ::testing::Test {
 protected:
  WebSocketTest() {
    // Counts at the start of a frame, so every callback within one step records the same number
    // and a callback in a later step records a larger one.
    world.AddFrameHook(engine::FramePhase::FrameStart, [this] { ++frame; });
  }

  // The callbacks hold `calls` by reference, so it has to outlive the last callback of the
  // connection. Tests that make a Calls per loop pass therefore wait for the close before the pass
  // ends.
  WebSocketOptions Recording(Calls& calls) {
    WebSocketOptions options;
    options.onOpen = [this, &calls](const std::shared_ptr<WebSocket>& ws) {
      Note(calls, fmt::format("open {}", ws->readyState()));
    };
    options.onMessage = [this, &calls](const std::shared_ptr<WebSocket>&, const std::string& data,
                                       bool binary) {
      if (!binary) {
        Note(calls, "text " + data);
      } else {
        // Up to 16 bytes are spelled out in hex; 17 bytes become "binary 17 bytes", which keeps
        // the large-message tests readable.
        Note(calls, data.size() <= 16 ? "binary " + Hex(data) : fmt::format("binary {} bytes", data.size()));
      }
    };
    options.onError = [this, &calls](const std::shared_ptr<WebSocket>&, const std::string& error) {
      Note(calls, "error " + error);
    };
    options.onClose = [this, &calls](const std::shared_ptr<WebSocket>& ws, std::int32_t code,
                                     const std::string& reason, bool clean) {
      Note(calls,
           fmt::format("close {} {} {} {}", code, reason, clean ? "clean" : "unclean", ws->readyState()));
      calls.closed = true;
    };
    return options;
  }
  void Note(Calls& calls, std::string line) {
    calls.lines.push_back(std::move(line));
    calls.frames.push_back(frame);
  }

  // The default limit is read from a default-constructed WebSocketOptions, so these tests follow
  // the class if its default changes.
  std::shared_ptr<WebSocket> Connect(const std::string& url, Calls& calls,
                                     std::int64_t maxMessageSize = WebSocketOptions{}.maxMessageSize) {
    WebSocketOptions options = Recording(calls);
    options.maxMessageSize = maxMessageSize;
    return WebSocket::Connect(url, std::move(options));
  }
  // Uses at least rather than exactly `count`, because one step may deliver several callbacks.
  // Returns false if the lines never came.
  bool WaitForCalls(const Calls& calls, std::size_t count) {
    return StepSocketsUntil(world, [&] { return calls.lines.size() >= count; });
  }
  bool WaitForClose(const Calls& calls) {
    return StepSocketsUntil(world, [&] { return calls.closed; });
  }

  // Before the world, so that the world's close frames reach a server that is still there.
  WebSocketTestServer server;
  engine::World world;
  int frame = 0;
};

TEST_F(WebSocketTest, OpensReceivesAndEchoesTextAndBinaryThenClosesInOrderOnLaterFrames) {
  Calls calls;
  std::shared_ptr<WebSocket> ws = Connect(server.Url("/greet"), calls);
  int connected = frame;
  EXPECT_EQ(ws->readyState(), WebSocket::CONNECTING);
  EXPECT_TRUE(world.HasPendingWork());
  ASSERT_TRUE(WaitForCalls(calls, 3));
  // Strictly greater: even the open callback must not run in the frame that called Connect. The
  // checks after Send and Close apply the same rule.
  EXPECT_GT(calls.frames[0], connected);

  ws->Send("hi there");
  ws->SendBinary({0x00, 0x7f, 0xff});
  int sent = frame;
  // The echo needs a step to be told, so right after both sends the count is still the three lines
  // from the opening.
  EXPECT_TRUE(calls.lines.size() == 3) << "nothing is told inside Send";
  ASSERT_TRUE(WaitForCalls(calls, 5));
  EXPECT_GT(calls.frames[3], sent);

  ws->Close(1000, "done");
  int closing = frame;
  EXPECT_EQ(ws->readyState(), WebSocket::CLOSING);
  ASSERT_TRUE(WaitForClose(calls));
  EXPECT_GT(calls.frames.back(), closing);
  // The final 3 is readyState as read inside onClose, so the state has already moved to CLOSED
  // when that callback runs.
  EXPECT_THAT(calls.lines, ElementsAre("open 1", "text hello", "binary 00 01 02 ff", "text hi there",
                                       "binary 00 7f ff", "close 1000 done clean 3"));
  EXPECT_EQ(ws->readyState(), WebSocket::CLOSED);
  // The client's close callback does not prove that the server has recorded the disconnect, so
  // wait for its last event before comparing the whole list.
  ASSERT_TRUE(server.WaitForEvent("gone /greet"));
  EXPECT_THAT(server.Events(),
              ElementsAre("open /greet", "text hi there", "binary 3", "close 1000 done", "gone /greet"));
  EXPECT_FALSE(world.HasPendingWork());
}

// Sends 1 << 20 = 1048576 bytes under the default limit. The count starts at the frame of the open
// callback, so time spent connecting does not use up the 20 frames.
TEST_F(WebSocketTest, AMegabyteMessageArrivesWholeWithinAFewFrames) {
  Calls calls;
  std::shared_ptr<WebSocket> ws = Connect(server.Url(fmt::format("/big/{}", 1 << 20)), calls);
  ASSERT_TRUE(WaitForCalls(calls, 1));
  int opened = frame;
  ASSERT_TRUE(WaitForCalls(calls, 2));
  EXPECT_EQ(calls.lines[1], fmt::format("binary {} bytes", 1 << 20));
  EXPECT_LE(calls.frames[1] - opened, 20);
}

// The limit is inclusive: with 1000 set, 1000 bytes arrive as a message and 1001 bytes give an
// error and a close instead.
TEST_F(WebSocketTest, AMessageOverTheLimitFailsTheConnectionWithCode1009) {
  struct Case {
    int size;
    std::vector<std::string> calls;
  };
  for (const Case& c : {Case{1000, {"open 1", "binary 1000 bytes"}},
                        Case{1001,
                             {"open 1", "error a message over the limit of 1000 bytes arrived",
                              "close 1009 message too big clean 3"}}}) {
    Calls calls;
    std::shared_ptr<WebSocket> ws = Connect(server.Url(fmt::format("/big/{}", c.size)), calls, 1000);
    ASSERT_TRUE(WaitForCalls(calls, c.calls.size())) << c.size;
    EXPECT_EQ(calls.lines, c.calls) << c.size;
    // The connection within the limit is still open here. It has to finish before `calls` goes out
    // of scope, since its callbacks refer to it.
    if (!calls.closed) ws->Close();
    ASSERT_TRUE(WaitForClose(calls));
  }
  EXPECT_TRUE(server.WaitForEvent("close 1009 message too big"));
}

TEST_F(WebSocketTest, AConnectionThatBreaksOffTellsAnErrorThenAnUncleanClose) {
  Calls calls;
  std::shared_ptr<WebSocket> ws = Connect(server.Url("/drop"), calls);
  ASSERT_TRUE(WaitForClose(calls));
  // 1006 is the code reserved for a connection that ended without a close frame; it is reported
  // locally and never sent. The reason is empty, hence the double space.
  EXPECT_THAT(calls.lines,
              ElementsAre("open 1", "text going", "error the connection was lost", "close 1006  unclean 3"));
}

TEST_F(WebSocketTest, AServerCloseTellsItsCodeAndReason) {
  Calls calls;
  std::shared_ptr<WebSocket> ws = Connect(server.Url("/close/4000"), calls);
  ASSERT_TRUE(WaitForClose(calls));
  EXPECT_THAT(calls.lines, ElementsAre("open 1", "close 4000 server says bye clean 3"));
}

TEST_F(WebSocketTest, ConnectionsThatCannotBeMadeTellAnErrorThenAClose) {
  test_support::RefusingPort refusing;
  // Drops the first four characters and puts "ws" in front, which turns an http address into a ws
  // one.
  std::string refused = "ws" + refusing.Url("/").substr(4);
  // Covers both ways to fail before opening: nobody accepts the connection, or the server answers
  // and declines the handshake. Neither may produce an open line.
  for (const std::string& url : {refused, server.Url("/reject")}) {
    Calls calls;
    std::shared_ptr<WebSocket> ws = Connect(url, calls);
    ASSERT_TRUE(WaitForClose(calls)) << url;
    ASSERT_EQ(calls.lines.size(), 2u) << url;
    EXPECT_THAT(calls.lines[0], StartsWith("error the connection failed")) << url;
    EXPECT_EQ(calls.lines[1], "close 1006  unclean 3") << url;
  }
}

TEST_F(WebSocketTest, AnOpenConnectionLivesOnWithoutAnyoneHoldingIt) {
  Calls calls;
  // The returned pointer is discarded at once, so the greetings can arrive only if something other
  // than the caller keeps the connection alive.
  Connect(server.Url("/greet"), calls);
  ASSERT_TRUE(WaitForCalls(calls, 3));
  EXPECT_EQ(calls.lines[2], "binary 00 01 02 ff");
}

TEST_F(WebSocketTest, TheEndOfTheWorldClosesOpenConnectionsCleanlyWithoutCallbacks) {
  Calls calls;
  {
    // `calls` is declared outside this block so that it outlives the world. A callback made during
    // the world's destruction would then show up as an extra line after "open 1".
    engine::World ending;
    ending.AddFrameHook(engine::FramePhase::FrameStart, [this] { ++frame; });
    std::shared_ptr<WebSocket> ws = Connect(server.Url("/echo"), calls);
    ASSERT_TRUE(StepSocketsUntil(ending, [&] { return !calls.lines.empty(); }));
    // Makes sure the server has registered the connection before the world ends.
    ASSERT_TRUE(server.WaitForEvent("open /echo"));
  }
  EXPECT_TRUE(server.WaitForEvent("close 1001 going away"));
  EXPECT_TRUE(server.WaitForEvent("gone /echo"));
  EXPECT_THAT(calls.lines, ElementsAre("open 1"));
}

// Works on the engine connection directly. onOpen raises the count to 1 and a call to onClose
// would make it 2, so a final count of 1 shows that the handlers were dropped along with the
// connection.
TEST_F(WebSocketTest, DroppingTheEngineConnectionClosesItAsGoingAwayWithoutItsHandlers) {
  int handled = 0;
  engine::WebSocketHandlers handlers;
  handlers.onOpen = [&] { ++handled; };
  handlers.onClose = [&](int, const std::string&, bool) { ++handled; };
  std::optional<engine::WebSocketConnection> connection(std::in_place, world, server.Url("/echo"), handlers);
  ASSERT_TRUE(StepSocketsUntil(world, [&] { return handled == 1; }));
  connection.reset();
  // After the reset the world still counts the closing handshake as work, so it is stepped until
  // that is done.
  ASSERT_TRUE(StepSocketsUntil(world, [&] { return !world.HasPendingWork(); }));
  EXPECT_TRUE(server.WaitForEvent("close 1001 going away"));
  EXPECT_EQ(handled, 1);
}

TEST_F(WebSocketTest, ClosingBeforeTheHandshakeGivesUpWithoutAnError) {
  test_support::SilentServer silent;
  for (const std::string& url : {server.Url("/echo"), "ws" + silent.Url("/").substr(4)}) {
    Calls calls;
    std::shared_ptr<WebSocket> ws = Connect(url, calls);
    // At once, and a few frames in, while the silent server holds the handshake up.
    if (url != server.Url("/echo")) test_support::StepFrames(world, 3);
    // The requested 4001 reaches nobody, because without a finished handshake there is no close
    // frame to carry it. onClose therefore reports 1006 with an empty reason, and no error line
    // precedes it.
    ws->Close(4001, "never mind");
    EXPECT_EQ(ws->readyState(), WebSocket::CLOSING);
    ASSERT_TRUE(WaitForClose(calls)) << url;
    EXPECT_THAT(calls.lines, ElementsAre("close 1006  unclean 3")) << url;
  }
}

TEST_F(WebSocketTest, MisuseIsRefusedWithAReason) {
  Calls calls;
  std::shared_ptr<WebSocket> ws = Connect(server.Url("/echo"), calls);
  EXPECT_THROW(ws->Send("early"), std::logic_error);
  ASSERT_TRUE(WaitForCalls(calls, 1));
  // 0xc3 announces a two-byte character, but 0x28 is no continuation byte.
  EXPECT_THROW(ws->Send(std::string("\xc3\x28", 2)), std::invalid_argument);
  EXPECT_THROW(ws->Send(std::string("\xed\xa0\x80", 3)), std::invalid_argument);  // a surrogate
  // Valid characters of two, three and four bytes must pass, so the check does more than refuse
  // everything beyond ASCII.
  ws->Send("fine: \xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80");
  // These sit around the accepted codes: 1000 and 3000 are taken elsewhere in this test, while the
  // reserved 1001 and 1005 and the neighbours 999, 2999 and 5000 are refused.
  for (int code : {999, 1001, 1005, 2999, 5000}) EXPECT_THROW(ws->Close(code), std::invalid_argument) << code;
  // A close frame carries at most 125 bytes and two of them are the code, which leaves 123 for the
  // reason. So 124 is refused here and 123 is accepted below.
  EXPECT_THROW(ws->Close(1000, std::string(124, 'r')), std::invalid_argument);
  // The refused calls must not have started a close.
  EXPECT_EQ(ws->readyState(), WebSocket::OPEN);
  ws->Close(3000, std::string(123, 'r'));
  // Sending is refused from the moment Close is called, not only once the close has completed.
  EXPECT_THROW(ws->SendBinary({1}), std::logic_error);
  ASSERT_TRUE(WaitForClose(calls));
  EXPECT_THROW(ws->Send("late"), std::logic_error);
  ws->Close();  // closed already: nothing
  EXPECT_THROW(Connect(server.Url("/echo"), calls, 0), std::invalid_argument);
}

TEST_F(WebSocketTest, ACallbackThatThrowsIsReportedAndTheConnectionGoesOn) {
  std::vector<std::string> uncaught;
  engine::UncaughtErrorListener listener([&](const std::exception_ptr& error) {
    try {
      // The listener receives only an exception_ptr, so it is rethrown to get at the message.
      std::rethrow_exception(error);
    } catch (const std::exception& e) {
      uncaught.push_back(e.what());
    }
  });
  Calls calls;
  WebSocketOptions options = Recording(calls);
  // Keeps a copy of the recording callback, because the wrapper that calls it replaces it in
  // `options`. Recording comes before the throw, so the failed call still leaves its line.
  auto record = options.onMessage;
  options.onMessage = [record](const std::shared_ptr<WebSocket>& ws, const std::string& data, bool binary) {
    record(ws, data, binary);
    if (!binary) throw std::runtime_error("cannot read " + data);
    // Only the binary message closes the connection, so the test can finish only if delivery
    // continued after the exception.
    ws->Close();
  };
  std::shared_ptr<WebSocket> ws = WebSocket::Connect(server.Url("/greet"), std::move(options));
  ASSERT_TRUE(WaitForClose(calls));
  EXPECT_THAT(calls.lines, ElementsAre("open 1", "text hello", "binary 00 01 02 ff", "close 1000  clean 3"));
  EXPECT_THAT(uncaught, ElementsAre("cannot read hello"));
}

// A connection opens only if the certificate comes from a known authority and names the host in
// the address. The third case differs from the first only in leaving the authority out; the fourth
// knows the authority but meets a certificate for another name.
TEST(WebSocketTls, TheServerMustBeVouchedForAndNameTheHost) {
  struct Case {
    const char* names;
    const char* host;
    bool trusted;
    const char* refusal;  // null when the connection opens
  };
  for (const Case& c :
       {Case{"IP:127.0.0.1", "127.0.0.1", true, nullptr}, Case{"DNS:localhost", "localhost", true, nullptr},
        Case{"IP:127.0.0.1", "127.0.0.1", false, "unable to get local issuer certificate"},
        Case{"DNS:other.example", "127.0.0.1", true, "mismatch"}}) {
    std::string label = fmt::format("{} at {}, trusted {}", c.names, c.host, c.trusted);
    test_support::TempDir folder;
    net_test::TestCertificates files = net_test::MakeTestCertificates(folder.Path(), c.names);
    WebSocketTestServer server(files);
    engine::World world;
    // Must come before Connect, since authorities are refused once the world has had a connection.
    if (c.trusted) engine::WebSockets::Of(world).TrustCertificateAuthorities(files.authorityFile);
    std::vector<std::string> seen;
    WebSocketOptions options;
    options.onOpen = [&](const std::shared_ptr<WebSocket>& ws) {
      seen.push_back("open");
      ws->Send("over tls");
    };
    options.onMessage = [&](const std::shared_ptr<WebSocket>& ws, const std::string& data, bool) {
      seen.push_back(data);
      ws->Close();
    };
    options.onError = [&](const std::shared_ptr<WebSocket>&, const std::string& error) {
      seen.push_back(error);
    };
    options.onClose = [&](const std::shared_ptr<WebSocket>&, std::int32_t, const std::string&, bool) {
      seen.push_back("close");
    };
    std::shared_ptr<WebSocket> ws = WebSocket::Connect(server.Url("/echo", c.host), std::move(options));
    // "close" is the last callback in both outcomes, so waiting for it covers connections that
    // open and those that are refused. The check for an empty list guards back().
    ASSERT_TRUE(StepSocketsUntil(world, [&] { return !seen.empty() && seen.back() == "close"; })) << label;
    if (c.refusal == nullptr) {
      EXPECT_THAT(seen, ElementsAre("open", "over tls", "close")) << label;
    } else {
      // A refused certificate gives exactly two entries, so neither onOpen nor a message may have
      // come first. The specific reason is matched as a substring because only the start of the
      // text is fixed here.
      EXPECT_THAT(seen,
                  ElementsAre(AllOf(StartsWith("the connection failed: the server's certificate was refused"),
                                    HasSubstr(c.refusal)),
                              "close"))
          << label;
    }
  }
}

TEST(WebSocketTls, AuthoritiesAreTrustedBeforeTheFirstConnectionOnly) {
  WebSocketTestServer server;
  engine::World world;
  // Constructing the connection is enough to shut out further authorities; no frame has run yet.
  // The file need not exist, because the logic_error is about the order of calls.
  engine::WebSocketConnection connection(world, server.Url("/echo"), {});
  EXPECT_THROW(engine::WebSockets::Of(world).TrustCertificateAuthorities("/any.pem"), std::logic_error);
}

TEST(WebSocketAddress, TakesWsAndWssAddressesApart) {
  struct Case {
    const char* url;
    bool secure;
    const char* host;
    int port;
    const char* target;
    const char* hostHeader;
  };
  // Without a port, ws gets 80. The host header leaves out the scheme's default port, so wss with
  // :443 gives just "example.com" while :8443 stays. The scheme matches in any case but the host
  // keeps its spelling. A query directly after the port gets a "/" in front, and an IPv6 host
  // loses its brackets in `host` but keeps them in the header.
  for (const Case& c :
       {Case{"ws://example.com", false, "example.com", 80, "/", "example.com"},
        Case{"WSS://Game.Example:8443/live?room=7", true, "Game.Example", 8443, "/live?room=7",
             "Game.Example:8443"},
        Case{"wss://example.com:443/a/b", true, "example.com", 443, "/a/b", "example.com"},
        Case{"ws://10.0.0.2:9000?x=%20y", false, "10.0.0.2", 9000, "/?x=%20y", "10.0.0.2:9000"},
        Case{"ws://[::1]:81/s", false, "::1", 81, "/s", "[::1]:81"}}) {
    engine::WebSocketAddress address = engine::ParseWebSocketUrl(c.url);
    EXPECT_EQ(address.secure, c.secure) << c.url;
    EXPECT_EQ(address.host, c.host) << c.url;
    EXPECT_EQ(address.port, c.port) << c.url;
    EXPECT_EQ(address.target, c.target) << c.url;
    EXPECT_EQ(address.HostHeader(), c.hostHeader) << c.url;
  }
}

TEST(WebSocketAddress, RefusesAnythingElseSayingWhy) {
  struct Case {
    std::string url;
    const char* why;
  };
  for (const Case& c :
       {Case{"http://example.com/", "not a ws:// or wss://"}, Case{"example.com", "not a ws://"},
        Case{std::string("ws://exa\0mple.com", 16), "NUL at byte 8"},
        Case{"ws://example.com/a\r\nX-Evil: 1", "control character (0x0d) at byte 18"},
        Case{"ws://example.com/\x7f", "control character (0x7f)"},
        Case{"ws://example.com/a b", "space at byte 18"}, Case{"ws://exämple.com/", "beyond ASCII at byte 7"},
        Case{"ws://user:secret@example.com/", "credentials"}, Case{"ws://example.com/#top", "fragment"},
        Case{"ws:///path", "no host"}, Case{"ws://example.com:0/", "not a port"},
        Case{"ws://example.com:65536/", "not a port"}, Case{"ws://example.com:8o/", "not a port"},
        Case{"ws://example.com:/", "empty port"}, Case{"ws://[::1/", "unclosed '['"},
        Case{"ws://[fe80::1%eth0]/", "not an IPv6 address"}, Case{"ws://exa;mple.com/", "not a host name"}}) {
    try {
      engine::ParseWebSocketUrl(c.url);
      // Printed as hex because some of these addresses contain control characters or a NUL.
      ADD_FAILURE() << "accepted: " << Hex(c.url);
    } catch (const std::invalid_argument& e) {
      EXPECT_THAT(e.what(), HasSubstr(c.why)) << Hex(c.url);
    }
  }
}

}  // namespace
