// engine::WebRequest: one HTTP transfer, run by the web layer of a world (engine/platform/web_requests.h).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/bytes.h"
#include "engine/platform/web_headers.h"
#include "engine/task.h"

namespace engine {

class World;

namespace detail {
struct WebTransfer;
}

// One HTTP transfer. It is configured, then sent once; each world owns one web layer that runs every
// transfer sent in it, pumped once per frame in the Late phase without ever blocking the frame. On the
// curl transport, connections to the same host are kept and reused, TLS peers are verified, redirects
// are followed, only http and https are spoken, and bodies go whole with a Content-Length (never
// chunked). The answer's body is received into memory. Main thread only.
class WebRequest {
 public:
  // An empty method is "GET".
  explicit WebRequest(std::string url, std::string method = "GET");
  // An unfinished transfer is aborted.
  ~WebRequest();
  WebRequest(WebRequest&& other) noexcept;
  WebRequest& operator=(WebRequest&& other) noexcept;
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  const std::string& Url() const;
  const std::string& Method() const;

  // Setting a name again (in any case) replaces its value. A name must be an HTTP token and a value
  // free of CR, LF and NUL: std::invalid_argument otherwise, so that no caller can add header lines or
  // split the request. Content-Length and Transfer-Encoding are refused the same way: the transport
  // frames the body itself, and a caller's framing that contradicted it would end the request early or
  // late on a kept connection, where the rest would be read as another request. Throws
  // std::logic_error once sent, as the other setters do.
  void SetRequestHeader(std::string_view name, std::string_view value);
  const WebHeaders& RequestHeaders() const;
  // The body, sent with any method. contentType goes out as Content-Type unless a header sets one.
  void SetUploadBody(Bytes body, std::string contentType);
  // Whole seconds for the entire transfer; 0 waits forever. Negative values count as 0.
  void SetTimeout(int seconds);
  int Timeout() const;
  // The most body bytes the answer may have; 0 (the default) for no limit, negative values count as 0.
  // A longer answer fails with the error "the answer is larger than the limit of N bytes", as soon as
  // its announced length or the bytes received pass the limit.
  void SetMaxResponseBytes(std::int64_t bytes);
  // Fails the transfer once it has moved fewer than bytesPerSecond for `seconds` seconds in a row,
  // waiting for the answer included; either 0 (the default) turns the check off.
  void SetLowSpeedLimit(long bytesPerSecond, int seconds);

  // Hands the transfer to the web layer of `world`, which starts it in its next Late phase. The
  // completion is fulfilled once it has finished, successfully or not; it is never failed.
  // Throws std::logic_error when sent before, and std::invalid_argument for a method that is not an
  // HTTP token and for an address with a control character or a space in it (percent-encoded, they
  // may be sent): a NUL would cut the address short where the transport reads it, and the others are
  // not part of an address.
  Completion<void> Send(World& world);
  // The same, in the current world.
  Completion<void> Send();
  // Ends an unfinished transfer now, as a failure with the error "aborted".
  void Abort();

  bool IsSent() const;
  bool IsDone() const;
  // The transport failure in words, empty when the transfer ended with an answer.
  const std::string& Error() const;
  // The status of the final answer; 0 without one.
  long ResponseCode() const;
  // Headers of the final answer (after redirects), in the order received.
  const WebHeaders& ResponseHeaders() const;
  // The first header of that name, compared without regard to case.
  std::optional<std::string> GetResponseHeader(std::string_view name) const;
  const Bytes& DownloadedBytes() const;
  Bytes TakeDownloadedBytes();
  // 0 to 1: body bytes received over the announced length; 0 while the length is unknown, 1 once done.
  float DownloadProgress() const;

 private:
  // Through the web layer of its world, while both are there.
  static void EndIfRunning(detail::WebTransfer& transfer, const char* error);

  std::unique_ptr<detail::WebTransfer> transfer_;
};

}  // namespace engine
