// A call made once, after a delay, on a later frame: the Lua host's restart waits on it.
#pragma once

#include <functional>

namespace luahost {

// Runs `call` on a later frame, once `delay` seconds have passed: scaled seconds, or real seconds when
// `ignoreTimeScale` is set. The call belongs to the current world and dies with it.
void DelayedCall(float delay, bool ignoreTimeScale, std::function<void()> call);

}  // namespace luahost
