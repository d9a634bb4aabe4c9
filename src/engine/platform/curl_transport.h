// engine::CurlTransport: web requests on libcurl's multi interface, the transport of every world that
// is given no other.
#pragma once

#include <chrono>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/platform/curl_handles.h"
#include "engine/platform/web_transport.h"

namespace engine {

// One multi handle per world: connections to a host are kept and reused (at most 16 at once), TLS
// peers are verified, redirects are followed (up to 32; the request's own headers only while they stay
// on its origin), only http and https are spoken, and bodies go whole with a Content-Length. Pump never
// blocks.
class CurlTransport final : public WebTransport {
 public:
  CurlTransport();
  ~CurlTransport() override;
  CurlTransport(const CurlTransport&) = delete;
  CurlTransport& operator=(const CurlTransport&) = delete;

  void Start(WebExchange& exchange) override;
  void Cancel(WebExchange& exchange) noexcept override;
  void Pump(const Finished& finished) override;
  void Wait(std::chrono::milliseconds timeout) override;

 private:
  struct Running;

  std::unique_ptr<Running> TakeRunning();
  void Configure(Running& running);
  // Configures the running hop and adds it to the multi handle; throws when libcurl refuses it.
  void Send(Running& running);
  // Forgets the transfer's settings and exchange, for the handle's next use.
  static void Reset(Running& running) noexcept;
  // Sends the transfer on to where a redirect answer points; false when the answer is the final one or
  // the redirect cannot be followed (the exchange's error then says why).
  bool FollowRedirect(Running& running, long status);
  // Takes the easy handle out of the multi handle and keeps it for the next transfer.
  void Recycle(std::unique_ptr<Running> running) noexcept;

  detail::CurlMulti multi_;
  // Declared after multi_: easy handles go before the multi handle.
  std::vector<std::unique_ptr<Running>> pool_;
  std::unordered_map<WebExchange*, std::unique_ptr<Running>> running_;
};

}  // namespace engine
