// engine::WebSockets: the socket layer of one world, which runs every WebSocket connection made in it.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/web_socket_connection.h"
#include "engine/world.h"
#include "engine/world_service.h"

namespace engine {

namespace detail {
class WebSocketLink;
}

// A service of its world (World::Service), on libwebsockets. In its Late phase it starts the
// connections made since the last frame, looks their hosts up off the main thread, and moves every
// connection on without blocking; in the next FrameStart phase it hands what happened to their
// handlers. While any connection has not told its onClose, the world has pending work. When the world
// ends, open connections are closed as "going away": their close frames get up to half a second to go
// out, and no handler is called.
class WebSockets : public WorldService, public std::enable_shared_from_this<WebSockets> {
 public:
  explicit WebSockets(World& world);
  ~WebSockets() override;
  WebSockets(const WebSockets&) = delete;
  WebSockets& operator=(const WebSockets&) = delete;

  static WebSockets& Of(World& world) { return world.Service<WebSockets>(); }

  // wss:// servers may also be vouched for by the certificate authorities in this PEM file, besides
  // the system's; before the first connection of the world (std::logic_error afterwards).
  void TrustCertificateAuthorities(std::string pemFile);

  // Connections whose onClose has not run yet.
  std::size_t ActiveCount() const;
  // Waits up to `timeout` for network activity of the connections, and at once when none could come.
  // A runner with nothing else to do between frames calls it instead of spinning.
  void WaitForActivity(std::chrono::milliseconds timeout);

 private:
  friend class WebSocketConnection;
  struct Library;

  std::shared_ptr<detail::WebSocketLink> Open(std::string url, WebSocketHandlers handlers,
                                              WebSocketSettings settings);
  void Pump();
  void Deliver();
  // One pass of libwebsockets over every socket, without waiting; true when it did anything.
  bool ServiceOnce();
  void Prune();
  bool AnyHeldByLibrary() const;

  std::vector<std::shared_ptr<detail::WebSocketLink>> links_;  // in the order made
  std::string trustedAuthorities_;
  // Declared after links_, and reset first in the destructor: its last callbacks still reach them.
  std::unique_ptr<Library> library_;  // made with the first connection
};

}  // namespace engine
