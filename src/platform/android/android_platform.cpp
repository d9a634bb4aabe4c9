#include "platform/android/android_platform.h"

#include <memory>

#include "engine/culture.h"
#include "java/vm.h"
#include "platform/android/java_crash_reporting_agent.h"
#include "platform/android/platform_interface_android.h"
#include "platform/bugly.h"
#include "platform/host_platform.h"

namespace platform {

namespace {
std::unique_ptr<Plexa::PlatformInterface> MakeAndroid() {
  return std::make_unique<Plexa::PlatformInterfaceAndroid>();
}
}  // namespace

void UseAndroidPlatform() {
  java::Vm::Require();
  Plexa::PlatformInterfaceAndroid probe;  // the classes are there
  auto agent = std::make_unique<JavaCrashReportingAgent>();
  Plexa::ChoosePlatform(Plexa::HostPlatform::Android);
  Plexa::PlatformInterface::SetAndroidFactory(&MakeAndroid);
  Plexa::PlatformInterface::SetInstance(nullptr);
  Bugly::SetAgent(std::move(agent));
  // Numbers and texts that depend on the culture follow the device's locale, as on a phone.
  engine::Culture::SetCurrent(engine::Culture::FromName(Plexa::PlatformInterface::Instance().Locale()));
}

}  // namespace platform
