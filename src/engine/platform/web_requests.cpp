/*
 * Runs the web transfers of one world on a transport, from Start to a fulfilled completion. Start
 * hands a transfer over and notes it in inFlight_. It leaves through Finish, reached from Pump
 * when the transport reports it or from End when it is cut short. Membership in inFlight_ keeps a
 * transfer from being finished twice, and a non-empty set implies that transport_ is there.
 */
#include "engine/platform/web_requests.h"

#include <fmt/format.h>

#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "engine/platform/curl_transport.h"

namespace engine {

std::string AnswerTooLarge(std::int64_t maxBodyBytes) {
  return fmt::format("the answer is larger than the limit of {} bytes", maxBodyBytes);
}

WebRequests::WebRequests(World& world) : WorldService(world) {
  AddFrameHook(FramePhase::Late, [this] { Pump(); });
  AddPendingWorkProbe([this] { return !inFlight_.empty(); });
}

// Nothing will pump again, so everything in flight ends now.
WebRequests::~WebRequests() {
  // A copy, because End reaches Finish, which erases from inFlight_ and would upset a loop over
  // the set itself.
  std::vector<detail::WebTransfer*> ending(inFlight_.begin(), inFlight_.end());
  for (detail::WebTransfer* transfer : ending) End(*transfer, "the world has ended");
}

void WebRequests::UseTransport(std::unique_ptr<WebTransport> transport) {
  if (!transport) throw std::invalid_argument("engine::WebRequests::UseTransport: no transport given");
  if (used_) {
    throw std::logic_error(
        "engine::WebRequests::UseTransport: requests were sent in this world already; set the transport "
        "before the first");
  }
  transport_ = std::move(transport);
}

void WebRequests::WaitForActivity(std::chrono::milliseconds timeout) {
  if (!inFlight_.empty()) transport_->Wait(timeout);
}

void WebRequests::Start(detail::WebTransfer& transfer) {
  if (!transport_) transport_ = std::make_unique<CurlTransport>();
  used_ = true;
  // When this throws, the transfer is not in inFlight_, so End and Pump pass over it; used_ is set
  // by then, and the transport can no longer be replaced.
  transport_->Start(transfer);
  inFlight_.insert(&transfer);
}

void WebRequests::End(detail::WebTransfer& transfer, std::string error) {
  if (!inFlight_.contains(&transfer)) return;
  transport_->Cancel(transfer);
  transfer.error = std::move(error);
  Finish(transfer);
}

void WebRequests::Pump() {
  if (inFlight_.empty()) return;
  transport_->Pump([this](WebExchange& exchange) {
    auto& transfer = static_cast<detail::WebTransfer&>(exchange);
    if (!inFlight_.contains(&transfer)) return;
    // Whatever the transport: an answer past the limit is no answer.
    if (transfer.error.empty() && transfer.maxBodyBytes > 0 &&
        static_cast<std::uint64_t>(transfer.body.size()) >
            static_cast<std::uint64_t>(transfer.maxBodyBytes)) {
      transfer.error = AnswerTooLarge(transfer.maxBodyBytes);
      transfer.body = Bytes();
    }
    Finish(transfer);
  });
}

void WebRequests::Finish(detail::WebTransfer& transfer) {
  inFlight_.erase(&transfer);
  transfer.done = true;
  // Last, so that code the completion wakes finds the transfer done, with its error and body
  // settled.
  transfer.completion.TrySet();
}

}  // namespace engine
