// platform::UseAndroidPlatform: makes this process use the Android platform's services.
#pragma once

namespace platform {

// From now on PlatformInterface.Instance is a PlatformInterfaceAndroid (made afresh on next use) and
// crash reporting goes to the crash-reporting SDK's Java service. On a desktop that means the host's
// Java classes over the desktop's Java machine. Throws java::Error (java::UnavailableError when there is
// no Java) and changes nothing when they can't be had.
void UseAndroidPlatform();

}  // namespace platform
