/*
 * Runs each call in a coroutine of the current world: one frame first, then a positive delay on
 * the chosen clock; a zero or negative delay adds nothing to that frame.
 */
#include "luahost/delayed_call.h"

#include "engine/task.h"
#include "engine/world.h"

namespace luahost {

namespace {

engine::Task<void> RunLater(float delay, bool ignoreTimeScale, std::function<void()> call) {
  co_await engine::NextFrame{};  // never on the frame that asked
  if (delay > 0) {
    if (ignoreTimeScale) {
      co_await engine::WaitRealtime{delay};
    } else {
      co_await engine::Wait{delay};
    }
  }
  call();
}

}  // namespace

void DelayedCall(float delay, bool ignoreTimeScale, std::function<void()> call) {
  engine::World::Current().Spawn(RunLater(delay, ignoreTimeScale, std::move(call)));
}

}  // namespace luahost
