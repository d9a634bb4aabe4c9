// FakeWebTransport: a world's web requests answered inside the test process, as the test scripts them.
#pragma once

#include <cstddef>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/web_transport.h"

namespace engine {
class World;
}

namespace test_support {

// What one request gets: an answer (status, headers, body), or with `error` set a transport failure
// with that text and no answer; `delayFrames` Late phases after the one in which it starts.
struct FakeAnswer {
  long status = 200;
  engine::WebHeaders headers = {};  // initialised, so that designated initialisers may leave them out
  std::string body = {};
  std::string error = {};
  int delayFrames = 0;

  static FakeAnswer Failure(std::string error, int delayFrames = 0);
};

// On the frame rules of the curl transport: a request sent during a frame starts in the world's next
// Late phase and finishes in that one or, when delayed, in a later one. Answers are picked when a
// request is sent: the one scripted for its place in the order of sending first, else the next one
// for its URL (the last of those answers every request after it), else the fallback; a request that
// nothing answers fails with "no answer scripted for <method> <url>".
//
//   auto& web = test_support::FakeWebTransport::Install(world);
//   web.Answer("https://cdn.test/tag", {.status = 200, .headers = {{"X-Tag", "2"}}, .body = "v2"})
//       .Answer("https://cdn.test/slow", {.body = "late", .delayFrames = 3})
//       .Answer("https://cdn.test/down", FakeAnswer::Failure("Could not resolve host: cdn.test"))
//       .AnswerRequest(5, {.status = 503});
//   ... step the world ...
//   EXPECT_EQ(web.Sent().at(0).method, "GET");
class FakeWebTransport final : public engine::WebTransport {
 public:
  // Becomes the transport of the world's web requests, before anything is sent there; it lives as long
  // as they do, which is as long as the world.
  static FakeWebTransport& Install(engine::World& world);

  FakeWebTransport& Answer(std::string url, FakeAnswer answer);
  // The answer of the index-th request sent (from 0), whatever its URL.
  FakeWebTransport& AnswerRequest(std::size_t index, FakeAnswer answer);
  // What every request nothing else answers gets.
  FakeWebTransport& Otherwise(FakeAnswer answer);

  // Every request sent, in order, as it was sent (no answer filled in).
  const std::vector<engine::WebExchange>& Sent() const { return sent_; }
  // Sent and neither finished nor cancelled.
  std::size_t Running() const { return running_.size(); }
  // How many Late phases have pumped it.
  int Pumps() const { return pumps_; }

  void Start(engine::WebExchange& exchange) override;
  void Cancel(engine::WebExchange& exchange) noexcept override;
  void Pump(const Finished& finished) override;
  void Wait(std::chrono::milliseconds) override {}

 private:
  struct Transfer {
    engine::WebExchange* exchange;
    FakeAnswer answer;
    std::optional<int> finishesAt;  // the pump that finishes it, set by the pump that starts it
  };

  FakeAnswer Pick(const engine::WebExchange& exchange);

  std::map<std::string, std::deque<FakeAnswer>> byUrl_;
  std::map<std::size_t, FakeAnswer> byIndex_;
  std::optional<FakeAnswer> otherwise_;
  std::vector<engine::WebExchange> sent_;
  std::vector<Transfer> running_;  // in the order sent
  int pumps_ = 0;
};

}  // namespace test_support
