#include "host/platform_choice.h"

#include <stdexcept>

#include "platform/android/android_platform.h"
#include "platform/host_platform.h"

// Under AddressSanitizer (the dev preset), LeakSanitizer's scan at exit faults on the Java machine's
// guard pages, and any run may start one: a script reaches the Java side through the platform exports.
// The runner therefore goes without the scan; the test binaries still have it, except those with a JVM.
extern "C" const char* __asan_default_options() {
  return "detect_leaks=0";
}

namespace host {

OptionTable::Setter PlatformInto(std::string& target) {
  return [&target](const std::string& value) {
    if (value != "desktop" && value != "android") throw std::invalid_argument("desktop or android");
    target = value;
  };
}

void ChoosePlatform(const std::string& name) {
  if (name != "android") {
    Plexa::ChoosePlatform(Plexa::HostPlatform::Desktop);
    return;
  }
  try {
    platform::UseAndroidPlatform();
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("--platform android: ") + e.what());
  }
}

}  // namespace host
