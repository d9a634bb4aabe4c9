// engine::WebSocketConnection: one WebSocket client connection, run by the socket layer of a world
// (engine/platform/web_sockets.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace engine {

class World;

namespace detail {
class WebSocketLink;
}

// As a browser numbers them.
enum class WebSocketState { Connecting = 0, Open = 1, Closing = 2, Closed = 3 };

// What a connection tells its owner, each on a frame after the one in which it happened, on the main
// thread: onOpen once the handshake is done; onMessage for every whole message (binary, or text);
// onError when the connection fails (it cannot be made, it breaks off, a message is over the limit);
// onClose exactly once, last, with the close code and reason and whether a close frame ended it. A
// handler that throws is reported as uncaught (engine/uncaught_error.h) and the connection goes on.
struct WebSocketHandlers {
  std::function<void()> onOpen;
  std::function<void(const std::string& data, bool binary)> onMessage;
  std::function<void(const std::string& error)> onError;
  std::function<void(int code, const std::string& reason, bool clean)> onClose;
  // For an owner that may go without closing (a Lua environment): asked every frame, and once it
  // answers false the connection is closed as "going away" and no handler is called again.
  std::function<bool()> ownerAlive;
};

struct WebSocketSettings {
  // Messages of the game's servers are small: a megabyte holds any of them with room to spare and keeps
  // what one connection may make the phone hold in check. Bulk data comes over HTTP.
  static constexpr std::size_t kDefaultMaxMessageSize = std::size_t{1} << 20;

  // A message longer than this, in bytes, fails the connection: onError, then a close with 1009
  // ("message too big").
  std::size_t maxMessageSize = kDefaultMaxMessageSize;
};

// The connection starts in the next Late phase of its world and runs there, never blocking a frame; its
// handlers run in the FrameStart phase after. wss verifies the server's certificate chain and that it
// names the host. Only a connection is spoken: no extensions, no subprotocol. Main thread only.
//
// The world's socket layer keeps the connection and its handlers until onClose has run, so an owner
// that the handlers hold stays alive while the connection is open. Destroying the connection closes it
// as "going away" (1001) without calling its handlers again, and so does the end of its world, which
// lets the close frames go out first.
class WebSocketConnection {
 public:
  static constexpr int kNormalClosure = 1000;
  static constexpr int kGoingAway = 1001;
  static constexpr int kNoStatus = 1005;
  static constexpr int kAbnormalClosure = 1006;
  static constexpr int kMessageTooBig = 1009;

  // Not connected: closed, and Send throws.
  WebSocketConnection() = default;
  // Connects to `url` from the socket layer of `world`. Throws std::invalid_argument for an address
  // that is not ws:// or wss:// (see ParseWebSocketUrl) and for a maxMessageSize of 0.
  WebSocketConnection(World& world, std::string url, WebSocketHandlers handlers,
                      WebSocketSettings settings = {});
  ~WebSocketConnection();
  WebSocketConnection(WebSocketConnection&& other) noexcept;
  WebSocketConnection& operator=(WebSocketConnection&& other) noexcept;
  WebSocketConnection(const WebSocketConnection&) = delete;
  WebSocketConnection& operator=(const WebSocketConnection&) = delete;

  const std::string& Url() const;
  // What the handlers have told so far: Open from onOpen on, Closed from onClose on; Closing from Close.
  WebSocketState State() const;
  // Bytes of messages sent but not yet handed to the network.
  std::size_t BufferedAmount() const;

  // Queue a message. Both throw std::logic_error unless the state is Open; SendText throws
  // std::invalid_argument for text that is not UTF-8. A message sent while the connection is going
  // down unseen (its onClose still to come) is dropped.
  void SendText(std::string_view text);
  void SendBinary(std::span<const std::uint8_t> bytes);
  // Sends a close frame with `code` (1000, or 3000 to 4999) and `reason` (at most 123 bytes of UTF-8)
  // once the messages before it have gone, and waits for the server's; std::invalid_argument otherwise.
  // Messages that arrive from now on are dropped. Before the handshake is done there is nothing to
  // close: the connection is given up and onClose tells 1006. Does nothing when closing or closed.
  void Close(int code = kNormalClosure, std::string_view reason = {});

 private:
  void Abandon() noexcept;

  std::shared_ptr<detail::WebSocketLink> link_;
};

}  // namespace engine
