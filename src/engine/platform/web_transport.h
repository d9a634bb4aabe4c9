// engine::WebTransport: what carries a world's web requests. The real one is the curl transport; tests
// put an in-process one in its place.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "engine/bytes.h"
#include "engine/platform/web_headers.h"

namespace engine {

// One transfer as its transport sees it: the request, fixed once sent, and the answer the transport
// fills in while it runs.
struct WebExchange {
  std::string url;
  std::string method;  // an HTTP token
  WebHeaders requestHeaders;
  std::optional<Bytes> uploadBody;  // sent with any method when set
  std::string uploadContentType;    // goes out as Content-Type unless a header sets one
  int timeout = 0;                  // whole seconds for the entire transfer; 0 waits forever
  // The most body bytes an answer may have; 0 for no limit. A longer answer ends the transfer as a
  // failure with AnswerTooLarge's text, as soon as its announced length or its bytes pass the limit.
  std::int64_t maxBodyBytes = 0;
  // A transfer slower than this many bytes a second for this many seconds in a row fails; 0 for either
  // turns the check off.
  long lowSpeedBytesPerSecond = 0;
  int lowSpeedSeconds = 0;

  long responseCode = 0;  // of the final answer; 0 without one
  WebHeaders responseHeaders;
  Bytes body;
  std::int64_t announcedLength = -1;  // of the body, from its headers; -1 while unknown
  std::string error;                  // the transport failure in words; empty when an answer came
};

// The error of an answer whose body passes the exchange's maxBodyBytes.
std::string AnswerTooLarge(std::int64_t maxBodyBytes);

// The world's web layer (engine::WebRequests) hands every transfer sent in the world to its transport
// and pumps it once per frame, in the Late phase. Main thread only.
class WebTransport {
 public:
  using Finished = std::function<void(WebExchange&)>;

  virtual ~WebTransport() = default;

  // Takes over a transfer being sent; it runs from the next Pump on. Throws to refuse it, and the
  // request's Send throws that.
  virtual void Start(WebExchange& exchange) = 0;
  // Lets go of a transfer that has not finished (aborted, or its world is ending); it is never touched
  // again.
  virtual void Cancel(WebExchange& exchange) noexcept = 0;
  // Moves every transfer on without blocking, and calls finished for each that has ended, with its
  // answer or its error filled in; from then on the transfer is no longer the transport's.
  virtual void Pump(const Finished& finished) = 0;
  // Waits up to timeout for activity of the transfers; at once when none could come.
  virtual void Wait(std::chrono::milliseconds timeout) = 0;
};

}  // namespace engine
