// The runner's choice of platform services: `zerun-host run --platform android`.
#pragma once

#include <optional>
#include <string>

namespace host {

// "desktop" (the default) or "android": the Android platform's services over the desktop's Java machine.
// Answers what was wrong when the name is neither or the Android platform can't be had.
std::optional<std::string> ChoosePlatform(const std::string& name);

}  // namespace host
