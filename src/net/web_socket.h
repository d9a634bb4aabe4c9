// WebSocket: a WebSocket client connection for Lua, over the engine's socket layer.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/bytes.h"
#include "engine/platform/web_socket_connection.h"

namespace Zerun::Net {

class WebSocket;

// The callbacks of a connection and its limit; Lua gives them as a table of the same fields. Each
// callback gets the connection first; any may be left out.
struct WebSocketOptions {
  std::function<void(const std::shared_ptr<WebSocket>&)> onOpen;
  // (connection, the message, true for a binary message and false for text)
  std::function<void(const std::shared_ptr<WebSocket>&, const std::string&, bool)> onMessage;
  std::function<void(const std::shared_ptr<WebSocket>&, const std::string&)> onError;
  // (connection, close code, reason, whether a close frame ended the connection)
  std::function<void(const std::shared_ptr<WebSocket>&, std::int32_t, const std::string&, bool)> onClose;
  // Bytes; a longer message fails the connection with onError and closes it with 1009.
  std::int64_t maxMessageSize = static_cast<std::int64_t>(engine::WebSocketSettings::kDefaultMaxMessageSize);
};

// Callbacks run on the main thread, each on a frame after the one in which what it tells happened:
// onOpen, then onMessage for every message, then onError when the connection failed, then onClose, once
// and last. A callback that throws is reported as uncaught (engine/uncaught_error.h) and the connection
// goes on. An open connection keeps itself alive until its onClose, whoever holds it; at the end of
// its world it is closed as going away (1001).
class WebSocket : public std::enable_shared_from_this<WebSocket> {
 public:
  // readyState values, as a browser's.
  static constexpr std::int32_t CONNECTING = 0;
  static constexpr std::int32_t OPEN = 1;
  static constexpr std::int32_t CLOSING = 2;
  static constexpr std::int32_t CLOSED = 3;

  // Connects to a ws:// or wss:// address from the current world. ownerAlive, when given, is asked
  // every frame; once it answers false the connection closes as going away, without its callbacks.
  // Throws std::invalid_argument for a bad address (only ws and wss; no control characters) or limit,
  // and std::logic_error without a world.
  static std::shared_ptr<WebSocket> Connect(const std::string& url, WebSocketOptions options,
                                            std::function<bool()> ownerAlive = {});

  // Text (UTF-8) and binary messages; std::logic_error unless open.
  void Send(const std::string& text);
  void SendBinary(const engine::Bytes& bytes);
  // With a code (1000 by default, or 3000 to 4999) and a reason of at most 123 bytes.
  void Close(std::optional<std::int32_t> code = std::nullopt,
             const std::optional<std::string>& reason = std::nullopt);

  std::int32_t readyState() const { return static_cast<std::int32_t>(connection_.State()); }
  const std::string& url() const { return connection_.Url(); }
  std::int64_t bufferedAmount() const { return static_cast<std::int64_t>(connection_.BufferedAmount()); }

  // "[Zerun][WebSocket] " + info, to the information log.
  static void Log(std::string_view info);

 private:
  template <class F, class... A>
  void Call(const F& callback, const char* name, A&&... args);

  engine::WebSocketConnection connection_;
};

}  // namespace Zerun::Net
