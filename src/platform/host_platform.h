// Plexa::HostPlatform: whose platform services this process uses, chosen once by the program at start.
#pragma once

#include <string_view>

namespace Plexa {

enum class HostPlatform { Desktop, Android };

// Android on Android. On a desktop the desktop's, unless the program chose the Android platform, whose
// services then run over the desktop's Java machine.
HostPlatform ChosenPlatform();
void ChoosePlatform(HostPlatform platform);
// "desktop" or "android".
std::string_view HostPlatformName(HostPlatform platform);

}  // namespace Plexa
