/*
 * Gives each test a fresh world and Lua state with the engine and platform exports installed, and
 * drives the Java side through static calls on its classes. Java calls are recorded from the
 * constructor to the destructor, and Calls() takes the record. Answers reach the world through
 * Deliver(), which drains them and then steps a frame.
 */
#include "platform/android/android_fixture.h"

#include "engine/lua/engine_lua.h"
#include "lua/exports.h"
#include "platform/android/platform_android_lua.h"
#include "platform/platform_lua.h"

namespace android_test {

AndroidPlatform::AndroidPlatform() {
  java::Class("com.zerun.sdk.Sdks").CallStatic("reset");
  calls_.CallStatic("start");
  lua::Exports exports;
  RegisterEngineLua(exports);
  RegisterPlatformLua(exports);
  RegisterPlatformAndroidLua(exports);
  lua::InstallHost(L, exports);
}

AndroidPlatform::~AndroidPlatform() {
  calls_.CallStatic("stop");
}

Record AndroidPlatform::Calls() {
  return calls_.CallStatic<Record>("take");
}

std::string AndroidPlatform::Find(const Record& calls, const std::string& prefix) {
  for (const std::string& call : calls) {
    if (call.rfind(prefix, 0) == 0) return call;
  }
  return {};
}

void AndroidPlatform::Deliver() {
  java::Class("com.zerun.desktop.Answers").CallStatic("drain");
  world.Step(0.016f);
}

// Stops as soon as the world has no pending work; when the rounds run out, work may still be left,
// and no error is raised.
void AndroidPlatform::Settle(int rounds) {
  for (int i = 0; i < rounds && world.HasPendingWork(); ++i) Deliver();
}

java::Object AndroidPlatform::Service(const char* name, const char* type) {
  return java::Class("com.zerun.sdk.Sdks").CallStatic<java::Object>(name, java::Signature{type});
}

java::Object AndroidPlatform::Activity() {
  return java::Class("com.zerun.engine.EnginePlayer")
      .GetStatic<java::Object>("currentActivity", java::Signature{"Landroid/app/Activity;"});
}

}  // namespace android_test
