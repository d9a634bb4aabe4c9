// The web layer of a world on a transport the test controls: when transfers start and finish, what
// ending them early does, and when the transport may be replaced.
#include "engine/platform/web_requests.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "engine/platform/web_request.h"
#include "engine/world.h"
#include "support/fake_web_transport.h"

namespace {

using test_support::FakeAnswer;
using test_support::FakeWebTransport;

std::string Text(const engine::Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// Members are initialised in the order they are declared, so the world exists when Install puts
// the fake transport into it. A test thus begins with the fake in place and no request sent, which
// matters because Install throws once a request has gone out.
class WebRequestsTest : public ::testing::Test {
 protected:
  engine::World world;
  FakeWebTransport& fake = FakeWebTransport::Install(world);
};

// Both requests are sent before the first frame. With no delay, now is done in the first Step;
// later has delayFrames = 2, so it is still running after frames 1 and 2 and done in frame 3. A
// delay of n takes n + 1 frames.
TEST_F(WebRequestsTest, ATransferStartsInTheNextLatePhaseAndFinishesInOneAfterItsDelay) {
  fake.Answer("http://a.test/now",
              {.status = 201, .headers = {{"Content-Type", "text/plain"}}, .body = "now"})
      .Answer("http://a.test/later", {.body = "later", .delayFrames = 2});
  engine::WebRequest now("http://a.test/now");
  engine::WebRequest later("http://a.test/later");
  engine::Completion<void> nowDone = now.Send(world);
  engine::Completion<void> laterDone = later.Send(world);
  EXPECT_EQ(engine::WebRequests::Of(world).ActiveCount(), 2u);
  EXPECT_FALSE(nowDone.IsDone()) << "nothing moves outside a frame";

  world.Step(0.01f);
  EXPECT_TRUE(nowDone.IsDone());
  EXPECT_EQ(now.ResponseCode(), 201);
  // The answer was scripted with Content-Type and is asked for in lower case: header names match
  // without regard to case.
  EXPECT_EQ(now.GetResponseHeader("content-type"), "text/plain");
  EXPECT_EQ(Text(now.DownloadedBytes()), "now");
  EXPECT_FALSE(laterDone.IsDone());
  EXPECT_TRUE(world.HasPendingWork());

  world.Step(0.01f);
  EXPECT_FALSE(laterDone.IsDone());
  world.Step(0.01f);
  EXPECT_TRUE(laterDone.IsDone());
  EXPECT_EQ(Text(later.DownloadedBytes()), "later");
  EXPECT_EQ(later.Error(), "");
  EXPECT_FALSE(world.HasPendingWork());
  EXPECT_EQ(engine::WebRequests::Of(world).ActiveCount(), 0u);
}

// The limit holds whatever carries the request; the curl transport also stops receiving early.
TEST_F(WebRequestsTest, AnAnswerPastItsLimitIsAFailureOnAnyTransport) {
  fake.Otherwise({.body = "0123456789"});
  // The body is ten bytes long. A limit of 9 is one too few, 10 is just enough because the limit
  // itself is still allowed, and 0 sets no limit at all.
  for (std::int64_t limit : {9, 10, 0}) {
    SCOPED_TRACE(limit);
    engine::WebRequest request("http://a.test/");
    request.SetMaxResponseBytes(limit);
    engine::Completion<void> done = request.Send(world);
    world.Step(0.01f);
    ASSERT_TRUE(done.IsDone());
    if (limit == 9) {
      EXPECT_EQ(request.Error(), "the answer is larger than the limit of 9 bytes");
      EXPECT_TRUE(request.DownloadedBytes().empty());
    } else {
      EXPECT_EQ(request.Error(), "");
      EXPECT_EQ(Text(request.DownloadedBytes()), "0123456789");
    }
    EXPECT_EQ(fake.Sent().back().maxBodyBytes, limit);
  }
}

TEST_F(WebRequestsTest, OneSentDuringAFrameStartsInThatFramesLatePhase) {
  fake.Otherwise({.body = "ok"});
  engine::WebRequest request("http://a.test/");
  engine::Completion<void> done;
  // The hook runs before the late phase of the same frame, so one Step both starts and finishes
  // the request. IsSent keeps the hook from sending it again should another frame run.
  world.AddFrameHook(engine::FramePhase::AfterUpdate, [&] {
    if (!request.IsSent()) done = request.Send(world);
  });
  world.Step(0.01f);
  EXPECT_TRUE(done.IsDone());
  EXPECT_EQ(fake.Pumps(), 1);
}

TEST_F(WebRequestsTest, TheTransportSeesTheRequestAsSent) {
  fake.Otherwise({});
  engine::WebRequest request("http://a.test/submit", "PUT");
  request.SetRequestHeader("X-Token", "  t-1 ");
  request.SetUploadBody(engine::Bytes{'h', 'i'}, "text/plain");
  request.SetTimeout(7);
  // No Step follows: Send itself hands the exchange to the transport, so the fake has recorded it
  // on return. The header value arrives as t-1, its surrounding spaces trimmed.
  request.Send(world);
  ASSERT_EQ(fake.Sent().size(), 1u);
  const engine::WebExchange& sent = fake.Sent()[0];
  EXPECT_EQ(sent.method, "PUT");
  EXPECT_EQ(sent.url, "http://a.test/submit");
  EXPECT_EQ(sent.requestHeaders, (engine::WebHeaders{{"X-Token", "t-1"}}));
  EXPECT_EQ(sent.uploadBody, (engine::Bytes{'h', 'i'}));
  EXPECT_EQ(sent.uploadContentType, "text/plain");
  EXPECT_EQ(sent.timeout, 7);
}

TEST_F(WebRequestsTest, FailuresCarryTheirTextAndNoAnswer) {
  // A delay of 1 brings this failure in the second frame, while the URL without a script fails in
  // the first.
  fake.Answer("http://a.test/down", FakeAnswer::Failure("Could not resolve host: a.test", 1));
  engine::WebRequest failing("http://a.test/down");
  engine::WebRequest unscripted("http://a.test/else", "DELETE");
  engine::Completion<void> failed = failing.Send(world);
  engine::Completion<void> missed = unscripted.Send(world);
  world.Step(0.01f);
  EXPECT_FALSE(failed.IsDone());
  EXPECT_TRUE(missed.IsDone());
  EXPECT_EQ(unscripted.Error(), "no answer scripted for DELETE http://a.test/else");
  world.Step(0.01f);
  EXPECT_TRUE(failed.IsDone());
  EXPECT_EQ(failing.Error(), "Could not resolve host: a.test");
  EXPECT_EQ(failing.ResponseCode(), 0);
}

TEST_F(WebRequestsTest, AbortingDroppingOrEndingTheWorldCancelsTheTransfer) {
  // Ten frames of delay outlast the single Step below, so it must be Abort and the reset that
  // complete the two transfers.
  fake.Otherwise({.delayFrames = 10});
  engine::WebRequest aborted("http://a.test/1");
  engine::Completion<void> abortedDone = aborted.Send(world);
  auto dropped = std::make_unique<engine::WebRequest>("http://a.test/2");
  engine::Completion<void> droppedDone = dropped->Send(world);
  world.Step(0.01f);
  aborted.Abort();
  dropped.reset();
  EXPECT_TRUE(abortedDone.IsDone());
  EXPECT_TRUE(droppedDone.IsDone());
  EXPECT_EQ(aborted.Error(), "aborted");
  EXPECT_EQ(fake.Running(), 0u);
  EXPECT_FALSE(world.HasPendingWork());

  // Declared outside the block, so the request is still alive when the inner world is destroyed
  // and can be asked for its error afterwards.
  engine::WebRequest outlives("http://a.test/3");
  engine::Completion<void> outlivesDone;
  {
    engine::World inner;
    FakeWebTransport::Install(inner).Otherwise({.delayFrames = 10});
    outlivesDone = outlives.Send(inner);
  }
  EXPECT_TRUE(outlivesDone.IsDone());
  EXPECT_EQ(outlives.Error(), "the world has ended");
  outlives.Abort();  // its world's layer is gone: nothing to do
}

TEST_F(WebRequestsTest, TheTransportIsChosenBeforeTheFirstRequest) {
  fake.Otherwise({});
  engine::WebRequest request("http://a.test/");
  request.Send(world);
  EXPECT_THROW(FakeWebTransport::Install(world), std::logic_error);
  // std::invalid_argument derives from std::logic_error; asking for the narrower type means the
  // null check must answer before the check for a request already sent.
  EXPECT_THROW(engine::WebRequests::Of(world).UseTransport(nullptr), std::invalid_argument);
}

// Refuses every transfer, as libcurl may refuse an option.
class RefusingTransport final : public engine::WebTransport {
 public:
  // The exception leaves through Send. The request must then count as unsent and the layer must
  // hold nothing, or the world would report pending work that this transport's empty Pump could
  // not finish.
  void Start(engine::WebExchange& exchange) override { throw std::runtime_error("refused " + exchange.url); }
  void Cancel(engine::WebExchange&) noexcept override {}
  void Pump(const Finished&) override {}
  void Wait(std::chrono::milliseconds) override {}
};

TEST(WebRequestsRefusalTest, ARefusedTransferThrowsFromSendAndLeavesNothingInFlight) {
  engine::World world;
  engine::WebRequests::Of(world).UseTransport(std::make_unique<RefusingTransport>());
  engine::WebRequest request("http://a.test/");
  EXPECT_THROW(request.Send(world), std::runtime_error);
  EXPECT_FALSE(request.IsSent());
  EXPECT_EQ(engine::WebRequests::Of(world).ActiveCount(), 0u);
  EXPECT_FALSE(world.HasPendingWork());
}

}  // namespace
