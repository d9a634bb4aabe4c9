// One Java machine for the whole binary.
#include "support/jvm_environment.h"

testing::Environment* const jvm = testing::AddGlobalTestEnvironment(new test_support::JvmEnvironment);
