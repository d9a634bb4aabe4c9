// engine::detail::WebSocketLink: one connection between its owner and libwebsockets, with what it has to
// tell the owner on the next frame. Inside the platform library.
#pragma once

#include <libwebsockets.h>

#include <cstddef>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/web_socket_address.h"
#include "engine/platform/web_socket_connection.h"

namespace engine {

namespace detail {

// The name under which the socket layer registers its protocol, and its connections ask for it.
inline constexpr char kWebSocketProtocolName[] = "zerun-websocket";

struct WebSocketEvent {
  enum class Kind { Open, Message, Error, Close };
  Kind kind;
  std::string text;  // the message, the error or the close reason
  bool binary = false;
  int code = 0;
  bool clean = false;
};

// The owner's side (Send, Close, Abandon, Deliver) runs between the socket layer's calls into
// libwebsockets; the On* functions run inside them, from its protocol callback.
class WebSocketLink {
 public:
  WebSocketLink(std::string url, WebSocketAddress address, WebSocketHandlers handlers,
                WebSocketSettings settings);

  const std::string& Url() const { return url_; }
  WebSocketState State() const { return state_; }
  std::size_t BufferedAmount() const { return buffered_; }

  void Send(std::string_view data, bool binary);
  void Close(int code, std::string_view reason);
  // The owner has gone: no handler is called again, and the connection closes as going away.
  void Abandon() noexcept;
  // Hands the events that came since the last frame to the handlers.
  void Deliver();

  // Starts the name lookup or the connection, and moves from the one to the other; once per frame.
  void Advance(lws_context* context);
  // Whether the owner's handlers say their owner has gone.
  bool OwnerGone() const;
  // libwebsockets holds the connection: its callbacks may still come.
  bool HeldByLibrary() const { return held_; }
  // Everything has been told to the owner, onClose included.
  bool Told() const { return state_ == WebSocketState::Closed && events_.empty(); }
  // Nothing is left to do or tell.
  bool Finished() const { return !held_ && Told(); }
  // The world has ended and libwebsockets with it: closed, without telling anyone.
  void EndWithWorld() noexcept;

  // From the protocol callback; the int ones answer it (-1 closes the connection).
  void OnEstablished(lws* wsi);
  int OnReceive(lws* wsi, const void* data, std::size_t length);
  int OnWritable(lws* wsi);
  void OnPeerClose(const void* payload, std::size_t length);
  void OnCertificateRefused(std::string_view reason);
  void OnConnectionError(std::string_view error);
  void OnClosed();
  void OnDestroyed();

 private:
  enum class Phase { Waiting, LookingUp, Connecting, Open, Ended };
  struct Outgoing {
    std::vector<unsigned char> frame;  // LWS_PRE bytes of room, then the message
    bool binary;
  };
  struct CloseFrame {
    int code;
    std::string reason;
  };

  // Close without the checks of what an application may send.
  void BeginClose(int code, std::string_view reason);
  void Connect(lws_context* context, const std::string& numericAddress);
  static void SetCloseReason(lws* wsi, const CloseFrame& frame);
  void Fail(std::string error);
  void Queue(WebSocketEvent event);
  void QueueClose(int code, std::string reason, bool clean);
  template <class F, class... A>
  void Call(const F& handler, const char* name, A&&... args);

  std::string url_;
  WebSocketAddress address_;
  std::string hostHeader_;
  std::string numericAddress_;
  WebSocketHandlers handlers_;
  WebSocketSettings settings_;

  WebSocketState state_ = WebSocketState::Connecting;  // as the owner has been told
  Phase phase_ = Phase::Waiting;                       // as the connection is
  std::optional<HostLookup> lookup_;
  lws* wsi_ = nullptr;
  bool held_ = false;
  std::deque<Outgoing> outgoing_;
  std::size_t buffered_ = 0;
  std::string incoming_;  // the message being received
  bool incomingBinary_ = false;
  std::optional<CloseFrame> closeWanted_;  // ours, to go once the messages before it have
  bool closeSent_ = false;
  std::optional<CloseFrame> peerClose_;
  std::string certificateProblem_;  // why the server's certificate was refused, when it was
  bool givenUp_ = false;            // closed before the handshake was done
  std::deque<WebSocketEvent> events_;
  bool closeQueued_ = false;
};

}  // namespace detail

}  // namespace engine
