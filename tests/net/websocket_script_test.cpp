/*
 * Runs the host binary on an echo script as a separate process and compares its exit status, its
 * output and the events the server saw.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "net/websocket_test_server.h"
#include "support/process.h"

namespace {

using ::testing::ElementsAre;

TEST(WebSocketScriptTest, AScriptIsWaitedForWhileItsConnectionIsOpenAndEndsAfterItsClose) {
  net_test::WebSocketTestServer server;
  test_support::ProcessOutcome run =
      test_support::RunProcess(std::string(ZERUN_HOST_BINARY) +
                               " script " NET_SCRIPTS_DIR "/websocket_echo.lua " + server.Url("/echo"));
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "open\ntext\tping\nbinary\t01 02 03\nclose\t1000\tdone\ttrue\n") << run.err;
  // Waits for the last expected event, since comparing the full list earlier could miss it.
  ASSERT_TRUE(server.WaitForEvent("gone /echo"));
  EXPECT_THAT(server.Events(),
              ElementsAre("open /echo", "text ping", "binary 3", "close 1000 done", "gone /echo"));
}

}  // namespace
