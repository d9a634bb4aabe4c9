// The whole suite again in a process of its own, to read what the machine's JNI checking says about it:
// a reference left behind in a native frame, a JNI call with an exception pending, a wrong type.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/process.h"

namespace {

TEST(JniChecks, TheSuiteRunsWithoutAWarning) {
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  auto outcome = test_support::RunProcess("'" + self + "' --gtest_filter=-JniChecks.*:JavaHome.* 2>&1");
  EXPECT_EQ(outcome.status, 0) << outcome.out;
  EXPECT_EQ(outcome.out.find("WARNING"), std::string::npos) << outcome.out;
  EXPECT_NE(outcome.out.find("[  PASSED  ]"), std::string::npos) << outcome.out;
}

}  // namespace
