/*
 * Answers web requests from a script, without a network. Start picks the answer and records the
 * request; Pump later fills in the exchanges that are due and passes them to the callback. Between
 * the two only a pointer to the exchange is kept, so it must stay alive until it finishes or is
 * cancelled.
 */
#include "support/fake_web_transport.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "engine/platform/web_requests.h"

namespace test_support {

FakeAnswer FakeAnswer::Failure(std::string error, int delayFrames) {
  FakeAnswer answer;
  answer.status = 0;
  answer.error = std::move(error);
  answer.delayFrames = delayFrames;
  return answer;
}

FakeWebTransport& FakeWebTransport::Install(engine::World& world) {
  auto transport = std::make_unique<FakeWebTransport>();
  FakeWebTransport& installed = *transport;
  engine::WebRequests::Of(world).UseTransport(std::move(transport));
  return installed;
}

FakeWebTransport& FakeWebTransport::Answer(std::string url, FakeAnswer answer) {
  byUrl_[std::move(url)].push_back(std::move(answer));
  return *this;
}

FakeWebTransport& FakeWebTransport::AnswerRequest(std::size_t index, FakeAnswer answer) {
  byIndex_[index] = std::move(answer);
  return *this;
}

FakeWebTransport& FakeWebTransport::Otherwise(FakeAnswer answer) {
  otherwise_ = std::move(answer);
  return *this;
}

FakeAnswer FakeWebTransport::Pick(const engine::WebExchange& exchange) {
  // Start appends to sent_ only after this call, so the size is this request's own index, 0 for
  // the first.
  if (auto found = byIndex_.find(sent_.size()); found != byIndex_.end()) return found->second;
  if (auto found = byUrl_.find(exchange.url); found != byUrl_.end() && !found->second.empty()) {
    std::deque<FakeAnswer>& answers = found->second;
    // The last answer is copied and stays queued: with A and B scripted, three requests get A, B,
    // B.
    if (answers.size() == 1) return answers.front();
    FakeAnswer next = std::move(answers.front());
    answers.pop_front();
    return next;
  }
  if (otherwise_) return *otherwise_;
  return FakeAnswer::Failure("no answer scripted for " + exchange.method + " " + exchange.url);
}

void FakeWebTransport::Start(engine::WebExchange& exchange) {
  FakeAnswer answer = Pick(exchange);
  sent_.push_back(exchange);
  running_.push_back({&exchange, std::move(answer), std::nullopt});
}

void FakeWebTransport::Cancel(engine::WebExchange& exchange) noexcept {
  std::erase_if(running_, [&](const Transfer& running) { return running.exchange == &exchange; });
}

void FakeWebTransport::Pump(const Finished& finished) {
  const int pump = ++pumps_;
  // Due transfers leave running_ before any callback runs, so a callback that starts a request
  // cannot upset the loop over it; that request waits for the next pump.
  std::vector<Transfer> due;
  for (auto it = running_.begin(); it != running_.end();) {
    // The delay counts from the first pump that sees the transfer: a delay of 2 first seen at pump
    // 5 finishes at pump 7. Negative delays count as 0.
    if (!it->finishesAt) it->finishesAt = pump + std::max(0, it->answer.delayFrames);
    if (*it->finishesAt <= pump) {
      due.push_back(std::move(*it));
      it = running_.erase(it);
    } else {
      ++it;
    }
  }
  for (Transfer& running : due) {
    engine::WebExchange& exchange = *running.exchange;
    FakeAnswer& answer = running.answer;
    if (answer.error.empty()) {
      exchange.responseCode = answer.status;
      exchange.responseHeaders = std::move(answer.headers);
      exchange.body.assign(answer.body.begin(), answer.body.end());
      exchange.announcedLength = static_cast<std::int64_t>(exchange.body.size());
    } else {
      // A failure sets only the error text; the scripted status, headers and body are not passed
      // on.
      exchange.error = std::move(answer.error);
    }
    finished(exchange);
  }
}

}  // namespace test_support
