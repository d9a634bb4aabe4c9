/*
 * Keeps the platform choice in one atomic that starts as the platform built for, so threads can
 * read it while another replaces it.
 */
#include "platform/host_platform.h"

#include <atomic>

namespace Plexa {

namespace {
#if defined(__ANDROID__)
constexpr HostPlatform kBuildPlatform = HostPlatform::Android;
#else
constexpr HostPlatform kBuildPlatform = HostPlatform::Desktop;
#endif

std::atomic<HostPlatform> chosen{kBuildPlatform};
}  // namespace

HostPlatform ChosenPlatform() {
  return chosen.load();
}

void ChoosePlatform(HostPlatform platform) {
  chosen.store(platform);
}

std::string_view HostPlatformName(HostPlatform platform) {
  // Every value but Android is named "desktop".
  return platform == HostPlatform::Android ? "android" : "desktop";
}

}  // namespace Plexa
