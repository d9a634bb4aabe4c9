// The one Java machine of a test binary: started before the first test, with the host's jar and the test
// fixtures' jar on its class path and JNI checking on.
#pragma once

#include <gtest/gtest.h>

namespace test_support {

// Register it once per binary:
//   testing::Environment* const jvm = testing::AddGlobalTestEnvironment(new test_support::JvmEnvironment);
// and link java_test_support, which also turns LeakSanitizer off for the binary: its exit-time scan
// faults on the machine's guard pages.
class JvmEnvironment : public testing::Environment {
 public:
  void SetUp() override;
};

}  // namespace test_support
