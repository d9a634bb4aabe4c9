// The Android platform's services on the binary's Java machine: a world that steps frames, a Lua
// environment with the platform's exports, the stand-ins reset and the Java calls recorded.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/world.h"
#include "java/class.h"
#include "lua/convert.h"
#include "lua/protected_call.h"
#include "lua/state.h"
#include "support/lua_chunks.h"

namespace android_test {

using Record = std::vector<std::string>;

class AndroidPlatform : public testing::Test {
 protected:
  AndroidPlatform();
  ~AndroidPlatform() override;

  // The Java calls recorded since the last look.
  Record Calls();
  // The first recorded call that starts with `prefix`; empty when none does.
  static std::string Find(const Record& calls, const std::string& prefix);
  // Lets the stand-ins deliver the answers they owe (on their own thread), then steps one frame, in
  // which those answers reach the main thread.
  void Deliver();
  // Delivers until nothing is left pending (answers that lead to further requests), at most `rounds`.
  void Settle(int rounds = 10);
  // A stand-in of the outside services: Sdks.<name>(), answering the desktop class `type`.
  java::Object Service(const char* name, const char* type);
  java::Object Activity();

  void Run(const std::string& code) { lua::DoString(L, code, "=test"); }
  template <class T>
  T Eval(const std::string& expression) {
    return test_support::EvalAs<T>(L, expression);
  }
  // Whether any log line holds `fragment`.
  bool Logged(const std::string& fragment) const { return log_.Contains(fragment); }
  const engine::LogCapture& Log() const { return log_; }

  engine::World world;
  lua::State L;

 private:
  java::Class calls_{"com.zerun.bridge.CallRecord"};
  engine::LogCapture log_;
};

}  // namespace android_test
