// The runner's choice of platform services: `zerun-host run --platform android`.
#pragma once

#include <string>

#include "host/option_table.h"

namespace host {

// The value of --platform: "desktop" (the default) or "android"; another name is refused.
OptionTable::Setter PlatformInto(std::string& target);
// Makes the process use the named platform's services; "android" means the Android platform's over
// the desktop's Java machine. Throws std::runtime_error, saying why, when they can't be had.
void ChoosePlatform(const std::string& name);

}  // namespace host
