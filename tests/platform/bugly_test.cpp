/*
 * Checks how Bugly sets up a crash-reporting agent and which device facts it adds to a report. The
 * fixture hands Bugly an agent that records its calls, keeps a plain pointer to it for the checks,
 * and undoes its changes to the agent, screen and device facts afterwards. Init must make its
 * calls in a fixed order, and an error from the agent must reach the caller. The last test does
 * without the fixture, because it looks at the agent that is there by default.
 */
#include "platform/bugly.h"

#include <gtest/gtest.h>

#include "engine/platform/screen.h"
#include "engine/platform/system_info.h"
#include "platform/recording_crash_agent.h"

namespace {

using platform_test::RecordingCrashAgent;

class BuglyTest : public ::testing::Test {
 protected:
  BuglyTest() {
    auto owned = std::make_unique<RecordingCrashAgent>();
    // Ownership moves to Bugly on the next line. The pointer stays valid until the destructor
    // installs null.
    agent = owned.get();
    Bugly::SetAgent(std::move(owned));
    // A fixed identifier, so that no test derives one from the machine or stores one.
    engine::SystemFacts facts = engine::SystemInfo::Detect();
    facts.deviceUniqueIdentifier = "0123456789abcdef0123456789abcdef";
    engine::SystemInfo::SetFacts(facts);
  }
  ~BuglyTest() override {
    Bugly::SetAgent(nullptr);
    engine::Screen::Reset();
    engine::SystemInfo::ResetFacts();
  }
  RecordingCrashAgent* agent;
};

TEST_F(BuglyTest, InitConfiguresTheAgentInOrderAndInstallsTheExtras) {
  Bugly::Init();
  // A dash stands for a default left unset, and the zero delay is printed by std::to_string with
  // six decimals.
  const std::vector<std::string> expected = {
      "SetDebugMode(false)",
      "SetDefaults(-,-,-,0.000000)",
      "SetAutoReportSeverity(" + std::to_string(static_cast<int>(CrashLogSeverity::Error)) + ")",
      "SetQuitAfterReport(false)",
      "SetLogCallback(none)",
      "Start(" + Bugly::BuglyAppID + ")",
      "CatchUnhandledExceptions()",
      "SetExtrasProvider(set)",
  };
  EXPECT_EQ(agent->calls, expected);
  ASSERT_TRUE(agent->extras);
  EXPECT_EQ(agent->extras().size(), 13u);
}

TEST_F(BuglyTest, AnAgentThatRefusesMakesInitThrow) {
  // The recording agent throws before it notes the call, and Init must let the exception out, not
  // swallow it.
  agent->failOn = "Start";
  EXPECT_THROW(Bugly::Init(), std::runtime_error);
}

TEST_F(BuglyTest, ExtrasHoldTheDeviceFactsInTheirOrderEveryCallAfresh) {
  engine::Screen::SetResolution(1080, 2400);
  const CrashReportExtras first = Bugly::MyLogCallbackExtrasHandler();
  const CrashReportExtras second = Bugly::MyLogCallbackExtrasHandler();
  std::vector<std::string> keys;
  for (const auto& [key, value] : first) keys.push_back(key);
  const std::vector<std::string> expected = {
      "ScreenSolution", "deviceModel", "deviceName", "deviceType", "deviceUId",          "gDId",
      "gDName",         "gDVdr",       "gDVer",      "gDVdrID",    "graphicsMemorySize", "systemMemorySize",
      "engineVersion"};
  EXPECT_EQ(keys, expected);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first[0].second, "1080x2400");
  const std::vector<std::string> written = {"0:extra handler", "2:Package extra data", "0:extra handler",
                                            "2:Package extra data"};
  // Each call writes its two lines, with severities 0 and 2. Two calls give four lines, so the
  // second result was gathered again and not taken from a store.
  EXPECT_EQ(agent->written, written);
}

TEST(Bugly, TheNullAgentIsThereByDefaultAndAcceptsInit) {
  EXPECT_NE(dynamic_cast<NullCrashReportingAgent*>(&Bugly::Agent()), nullptr);
  EXPECT_NO_THROW(Bugly::Init());
}

}  // namespace
