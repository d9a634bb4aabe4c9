/*
 * Starts the JVM for the test binary: settings go in first, and a failed start stops setup with
 * its reason.
 */
#include "support/jvm_environment.h"

#include <cstdio>

#include "java/vm.h"

// The sanitizer runtime looks this function up by its unmangled name.
extern "C" const char* __asan_default_options() {
  return "detect_leaks=0";
}

namespace test_support {

void JvmEnvironment::SetUp() {
  java::VmOptions options;
  options.classPath = {ZERUN_JAVA_JAR, ZERUN_JAVA_FIXTURES_JAR};
  options.options = {"-Xcheck:jni"};
  java::Vm::Configure(options);
  ASSERT_TRUE(java::Vm::Available()) << java::Vm::UnavailableReason();
  std::printf("[ JVM      ] started in %.0f ms\n", java::Vm::StartSeconds() * 1000);
}

}  // namespace test_support
