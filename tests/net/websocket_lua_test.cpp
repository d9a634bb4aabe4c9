/*
 * Drives the WebSocket API through Lua chunks and checks what scripts see: callback order, message
 * limits, callback errors, shutdown and argument errors. Each chunk connects to a test server that
 * runs beside the test, and its callbacks append lines to the Lua global `log`. The C++ side steps
 * the world until a Lua condition holds, then compares the joined log with the expected text.
 * Callbacks arrive only while the world is stepped, so every expectation about them follows a
 * wait.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <exception>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/uncaught_error.h"
#include "engine/world.h"
#include "lua/error.h"
#include "lua/exports.h"
#include "lua/protected_call.h"
#include "lua/state.h"
#include "net/web_socket_lua.h"
#include "net/websocket_test_server.h"
#include "support/lua_chunks.h"
#include "support/uncaught_lua_errors.h"

namespace {

using net_test::StepSocketsUntil;
using ::testing::HasSubstr;

// Members are destroyed in reverse order: the Lua state goes first, while the world its
// connections run in still exists, and the server goes last, so it can still receive closing
// frames.
class WebSocketLuaTest : public ::testing::Test {
 protected:
  // The exports must be registered before the host is installed, and `server` set before any chunk
  // builds an address from it. Entries in `extra` replace the logging callback of the same name,
  // so a test that overrides onMessage has to write its own log line.
  WebSocketLuaTest() {
    lua::Exports exports;
    RegisterWebSocketLua(exports);
    lua::InstallHost(L, exports);
    lua_pushstring(L, server.Url("").c_str());
    lua_setglobal(L, "server");
    Run(R"(
      function hex(bytes)
        return (bytes:gsub(".", function(c) return string.format("%02x ", c:byte()) end):gsub(" $", ""))
      end
      -- Options that write every callback into the sequence `log`.
      function logging(extra)
        log = {}
        local options = {
          onOpen = function(ws) log[#log + 1] = "open " .. ws.readyState end,
          onMessage = function(ws, data, isBinary)
            log[#log + 1] = isBinary and ("binary " .. hex(data)) or ("text " .. data)
          end,
          onError = function(ws, err) log[#log + 1] = "error " .. err end,
          onClose = function(ws, code, reason, clean)
            log[#log + 1] = table.concat({ "close", code, reason, tostring(clean), ws.readyState }, " ")
          end,
        }
        for k, v in pairs(extra or {}) do options[k] = v end
        return options
      end
    )");
  }

  void Run(const std::string& code) { lua::DoString(L, code, "=test"); }
  template <class T>
  T Eval(const std::string& expression) {
    return test_support::EvalAs<T>(L, expression);
  }
  // The condition is a Lua expression evaluated anew between steps. Returns false if it never came
  // true, so callers assert on it.
  bool WaitFor(const std::string& condition) {
    return StepSocketsUntil(world, [&] { return Eval<bool>(condition); });
  }
  std::string Log() { return Eval<std::string>("table.concat(log, '|')"); }

  net_test::WebSocketTestServer server;
  engine::World world;
  lua::State L;
};

// The replaced onMessage closes at five entries: the open, the server's two greetings and the two
// echoes. The close callback then writes the sixth entry, which ends the wait.
TEST_F(WebSocketLuaTest, LuaConnectsSendsTextAndBinaryAndSeesEveryCallbackInOrder) {
  Run(R"(
    local WS = Host.Zerun.Net.WebSocket
    assert(WS.CONNECTING == 0 and WS.OPEN == 1 and WS.CLOSING == 2 and WS.CLOSED == 3)
    assert(WS.DefaultMaxMessageSize == 1048576)
    local ws = WS.Connect(server .. "/greet", logging {
      onOpen = function(ws)
        log[#log + 1] = "open " .. ws.readyState
        ws:Send("from lua")
        ws:SendBinary("\0\255")
      end,
      onMessage = function(ws, data, isBinary)
        log[#log + 1] = isBinary and ("binary " .. hex(data)) or ("text " .. data)
        if #log == 5 then ws:Close(4100, "bye from lua") end
      end,
    })
    first = ws.readyState
    assert(ws.url == server .. "/greet" and ws.bufferedAmount == 0)
  )");
  // `first` was read inside the chunk that connected, before any frame ran, so it shows the
  // connecting state.
  EXPECT_EQ(Eval<int>("first"), 0);
  ASSERT_TRUE(WaitFor("#log == 6"));
  EXPECT_EQ(Log(),
            "open 1|text hello|binary 00 01 02 ff|text from lua|binary 00 ff|close 4100 bye from lua true 3");
  EXPECT_TRUE(server.WaitForEvent("close 4100 bye from lua"));
}

// The server sends 11 bytes against a limit of 10. The message itself is never logged; the error
// and the close stand in its place.
TEST_F(WebSocketLuaTest, ALimitSetFromLuaClosesWith1009) {
  Run(R"(Host.Zerun.Net.WebSocket.Connect(server .. "/big/11", logging { maxMessageSize = 10 }))");
  ASSERT_TRUE(WaitFor("#log == 3"));
  EXPECT_EQ(Log(),
            "open 1|error a message over the limit of 10 bytes arrived|close 1009 message too big true 3");
}

// The callback logs before it raises, so "text hello" appears although the call failed. The binary
// message that follows must still be delivered, because only its callback reaches ws:Close().
TEST_F(WebSocketLuaTest, ACallbackErrorReachesTheUncaughtListenersWithItsTracebackAndTheConnectionGoesOn) {
  test_support::UncaughtLuaErrors uncaught;
  Run(R"(
    local function check(data)
      if data == "hello" then error("cannot take " .. data) end
    end
    Host.Zerun.Net.WebSocket.Connect(server .. "/greet", logging {
      onMessage = function(ws, data, isBinary)
        log[#log + 1] = isBinary and ("binary " .. hex(data)) or ("text " .. data)
        check(data)
        ws:Close()
      end,
    })
  )");
  ASSERT_TRUE(WaitFor("#log == 4"));
  // Close() without arguments reports 1000 and an empty reason, hence the two spaces after the
  // code.
  EXPECT_EQ(Log(), "open 1|text hello|binary 00 01 02 ff|close 1000  true 3");
  ASSERT_EQ(uncaught.size(), 1u);
  EXPECT_THAT(uncaught[0].Message(), HasSubstr("test:3: cannot take hello"));
  // `check` is a local captured by the callback, so Lua's traceback calls it an upvalue. Making it
  // global would change this text.
  EXPECT_THAT(uncaught[0].Traceback(), HasSubstr("in upvalue 'check'"));
}

TEST_F(WebSocketLuaTest, ClosingTheLuaEnvironmentClosesItsConnectionsAsGoingAway) {
  std::vector<std::exception_ptr> uncaught;
  engine::UncaughtErrorListener listener([&](const std::exception_ptr& error) { uncaught.push_back(error); });
  Run(R"(ws = Host.Zerun.Net.WebSocket.Connect(server .. "/echo", logging()))");
  ASSERT_TRUE(WaitFor("#log == 1"));
  // The echo is read in the frame's Late phase; the environment closes before the next frame tells it.
  Run(R"(ws:Send("unheard"))");
  // Steps are taken by hand because waiting on the log would run the echo's callback, and the test
  // needs the echo read but not yet told when the state closes. The pause gives the echo time to
  // arrive.
  world.Step(0.016f);
  ASSERT_TRUE(server.WaitForEvent("text unheard"));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  world.Step(0.016f);
  L.Close();
  // The closing handshake outlives the Lua state, so the world is stepped until nothing is
  // pending. An empty `uncaught` shows that no callback was attempted in the closed state.
  EXPECT_TRUE(StepSocketsUntil(world, [&] { return !world.HasPendingWork(); }));
  EXPECT_TRUE(server.WaitForEvent("close 1001 going away"));
  EXPECT_TRUE(uncaught.empty());
}

TEST_F(WebSocketLuaTest, MistakesRaiseLuaErrorsThatSayWhatIsWrong) {
  struct Case {
    const char* code;
    const char* error;
  };
  Run(R"(open = Host.Zerun.Net.WebSocket.Connect(server .. "/echo", logging()))");
  ASSERT_TRUE(WaitFor("#log == 1"));
  for (const Case& c : {
           Case{R"(Host.Zerun.Net.WebSocket.Connect("http://127.0.0.1/", {}))",
                "not a ws:// or wss:// address"},
           Case{R"(Host.Zerun.Net.WebSocket.Connect("ws://127.0.0.1/\0evil", {}))", "NUL at byte 15"},
           Case{R"(Host.Zerun.Net.WebSocket.Connect("ws://127.0.0.1/\r\nHost: x", {}))", "control character"},
           Case{R"(Host.Zerun.Net.WebSocket.Connect(server, { onmessage = print }))", "no field 'onmessage'"},
           Case{R"(Host.Zerun.Net.WebSocket.Connect(server, { maxMessageSize = 0 }))",
                "maxMessageSize must be"},
           Case{R"(Host.Zerun.Net.WebSocket.Connect(server, { onOpen = 3 }))", "function"},
           Case{R"(Host.Zerun.Net.WebSocket.Connect(server .. "/echo", {}):Send("too soon"))",
                "still connecting"},
           Case{R"(open:Send("\255"))", "not UTF-8"},
           Case{R"(open:Close(1001))", "not a close code"},
       }) {
    try {
      Run(c.code);
      ADD_FAILURE() << "no error from " << c.code;
    } catch (const lua::Error& e) {
      EXPECT_THAT(e.Message(), HasSubstr(c.error)) << c.code;
    }
  }
  // The refused Send and Close calls must leave the connection as it was.
  EXPECT_EQ(Eval<int>("open.readyState"), 1);
}

}  // namespace
