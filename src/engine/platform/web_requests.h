// engine::WebRequests: the web layer of one world, which runs every web request sent in it.
#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_set>

#include "engine/platform/web_transport.h"
#include "engine/task.h"
#include "engine/world.h"
#include "engine/world_service.h"

namespace engine {

class WebRequest;
class WebRequests;

namespace detail {
// A request from its configuration to its answer: what WebRequest holds and the web layer runs.
struct WebTransfer : WebExchange {
  std::weak_ptr<WebRequests> layer;  // from Send on; empty once the world has ended
  Completion<void> completion;
  bool sent = false;
  bool done = false;
};
}  // namespace detail

// A service of its world (World::Service). Transfers sent in a frame start in its next Late phase and
// finish in a Late phase; while any runs, the world has pending work. When the world ends, what still
// runs ends with the error "the world has ended".
class WebRequests : public WorldService, public std::enable_shared_from_this<WebRequests> {
 public:
  explicit WebRequests(World& world);
  ~WebRequests() override;

  static WebRequests& Of(World& world) { return world.Service<WebRequests>(); }

  // Carries this world's requests on `transport` instead of libcurl: for tests, before anything is sent
  // in the world (std::logic_error afterwards).
  void UseTransport(std::unique_ptr<WebTransport> transport);

  // Transfers not yet finished.
  std::size_t ActiveCount() const { return inFlight_.size(); }
  // Waits up to `timeout` for network activity of the transfers, and at once when there are none. A
  // runner with nothing else to do between frames calls it instead of spinning.
  void WaitForActivity(std::chrono::milliseconds timeout);

 private:
  friend class WebRequest;

  // Throws what the transport throws when it refuses the transfer.
  void Start(detail::WebTransfer& transfer);
  // Ends a transfer in flight with this error; one that has finished is left alone.
  void End(detail::WebTransfer& transfer, std::string error);
  void Pump();
  void Finish(detail::WebTransfer& transfer);

  std::unique_ptr<WebTransport> transport_;  // the curl transport, made when first needed
  std::unordered_set<detail::WebTransfer*> inFlight_;
  bool used_ = false;  // something was sent: the transport stays
};

}  // namespace engine
