#include "host/platform_choice.h"

#include <exception>

#include "platform/android/android_platform.h"
#include "platform/host_platform.h"

// Under AddressSanitizer (the dev preset), LeakSanitizer's scan at exit faults on the Java machine's
// guard pages, and any run may start one: a script reaches the Java side through the platform exports.
// The runner therefore goes without the scan; the test binaries still have it, except those with a JVM.
extern "C" const char* __asan_default_options() {
  return "detect_leaks=0";
}

namespace host {

std::optional<std::string> ChoosePlatform(const std::string& name) {
  if (name == "desktop") {
    Plexa::ChoosePlatform(Plexa::HostPlatform::Desktop);
    return std::nullopt;
  }
  if (name != "android") return "--platform: no platform '" + name + "'; there are desktop and android";
  try {
    platform::UseAndroidPlatform();
  } catch (const std::exception& e) {
    return std::string("--platform android: ") + e.what();
  }
  return std::nullopt;
}

}  // namespace host
