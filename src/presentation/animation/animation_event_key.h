// The key of an event that the animation controls add to a clip: clip name and time, "Open|0.5".
#pragma once

#include <string>
#include <string_view>

namespace presentation_detail {

// "{clip}|{time}", the time in the general numeric format of the device's culture (engine::Culture) with
// at most seven significant digits: Open|0.5, or Open|0,5 where the comma separates decimals.
std::string AnimationEventKey(std::string_view clipName, float time);

}  // namespace presentation_detail
