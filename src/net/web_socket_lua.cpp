/*
 * Exposes WebSocket and its options to Lua. Most entries bind straight to the C++ members, but
 * Connect goes through ConnectFromLua, which ties the new connection to the Lua environment that
 * asked for it. From then on the connection asks each frame whether that environment still exists.
 */
#include "net/web_socket_lua.h"

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "lua/exports.h"
#include "lua/function.h"
#include "lua/ref.h"
#include "net/web_socket.h"

using namespace Zerun::Net;

namespace {

// Options may be left out; the connection then has no callbacks and the default size limit.
std::shared_ptr<WebSocket> ConnectFromLua(lua_State* L, const std::string& url,
                                          std::optional<WebSocketOptions> options) {
  // The callbacks call into this environment: once it has closed, the connection closes as going away
  // instead of waiting for the end of the world. Any value will do to tell.
  lua_pushboolean(L, 1);
  // std::function needs a callable that can be copied. Holding the reference in a shared_ptr
  // allows that, and all copies of the lambda ask the same reference.
  auto anchor = std::make_shared<lua::Ref>(lua::Ref::Pop(L));
  // A null State() means the environment has closed. The answer is then false, and the connection
  // closes without calling back into Lua.
  return WebSocket::Connect(url, std::move(options).value_or(WebSocketOptions{}),
                            [anchor] { return anchor->State() != nullptr; });
}

}  // namespace

void RegisterWebSocketLua(lua::Exports& exports) {
  exports.Class<WebSocketOptions>("Zerun.Net.WebSocketOptions")
      .Constructor<>()
      .Field("onOpen", &WebSocketOptions::onOpen)
      .Field("onMessage", &WebSocketOptions::onMessage)
      .Field("onError", &WebSocketOptions::onError)
      .Field("onClose", &WebSocketOptions::onClose)
      .Field("maxMessageSize", &WebSocketOptions::maxMessageSize);

  // DefaultMaxMessageSize is read from a freshly made WebSocketOptions, so Lua sees the very
  // default that a new options object starts with, without a second copy of the number to keep in
  // step.
  exports.Class<WebSocket>("Zerun.Net.WebSocket")
      .Static("Connect", &ConnectFromLua, {"url", "options"})
      .StaticProperty("CONNECTING", [] { return WebSocket::CONNECTING; })
      .StaticProperty("OPEN", [] { return WebSocket::OPEN; })
      .StaticProperty("CLOSING", [] { return WebSocket::CLOSING; })
      .StaticProperty("CLOSED", [] { return WebSocket::CLOSED; })
      .StaticProperty("DefaultMaxMessageSize", [] { return WebSocketOptions{}.maxMessageSize; })
      .Static("Log", &WebSocket::Log)
      .Method("Send", &WebSocket::Send, {"text"})
      .Method("SendBinary", &WebSocket::SendBinary, {"bytes"})
      .Method("Close", &WebSocket::Close, {"code", "reason"})
      .Property("readyState", &WebSocket::readyState)
      .Property("url", &WebSocket::url)
      .Property("bufferedAmount", &WebSocket::bufferedAmount);
}
