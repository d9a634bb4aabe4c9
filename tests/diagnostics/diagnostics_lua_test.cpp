// What Lua sees of the profiler and the overlay.
#include "diagnostics/diagnostics_lua.h"

#include <gtest/gtest.h>

#include <string>

#include "diagnostics/in_game_profiler.h"
#include "diagnostics/performance_info.h"
#include "engine/lua/engine_lua.h"
#include "engine/platform/screen.h"
#include "engine/platform/system_info.h"
#include "engine/world.h"
#include "lua/exports.h"
#include "lua/protected_call.h"
#include "lua/state.h"
#include "support/lua_chunks.h"

namespace {

// Runs small Lua chunks against a live world and compares what they return, as text, with what the
// C++ side holds. The engine's and the diagnostics' registrations are gathered in one set of
// exports, which is then installed in the Lua state, so a chunk reaches both through `Host`. The
// system facts and the screen are static and outlive a test, hence their reset in the destructor.
class DiagnosticsLuaTest : public ::testing::Test {
 protected:
  DiagnosticsLuaTest() {
    lua::Exports exports;
    RegisterEngineLua(exports);
    RegisterDiagnosticsLua(exports);
    lua::InstallHost(L, exports);
  }
  ~DiagnosticsLuaTest() override {
    engine::SystemInfo::ResetFacts();
    engine::Screen::Reset();
  }

  std::string Run(const std::string& code) { return test_support::Eval(L, code); }

  engine::World world;
  lua::State L;
};

TEST_F(DiagnosticsLuaTest, TheProfilersStaticMembersReadAsFields) {
  engine::SystemFacts facts;
  facts.processorType = "cpu";
  facts.batteryLevel = -1;
  facts.supportedTextureFormats = {engine::TextureFormat::Astc4x4};
  engine::SystemInfo::SetFacts(facts);
  engine::Screen::SetResolution(720, 1280);
  world.CreateSceneObject("Profiler").AddComponent<InGameProfiler>();
  world.Step(0.5f);
  world.Step(0.5f);
  // Two frames over one second give 2 frames a second. Lua writes a float with its decimals and an
  // integer without, so "2.0 2" also pins the number types of `fps` and `roundFps`. `table.concat`
  // refuses booleans, hence the `tostring`.
  EXPECT_EQ(Run(R"(
    local P = Host.InGameProfiler
    local w, h = table.unpack(P.resolution)
    return table.concat({P.fps, P.roundFps, P.gameTime, P.processorType, P.batteryLevel, P.astcSupport,
                         w, h, #P.Generate1MBBytes(), tostring(P.heapMemory > 0)}, ' '))"),
            "2.0 2 1 cpu -100 32 720 1280 1048576 true");
}

TEST_F(DiagnosticsLuaTest, TheOverlaysReducedModeIsAProperty) {
  PerformanceInfo& overlay = world.CreateSceneObject("Overlay").AddComponent<PerformanceInfo>();
  lua::Push(L, &overlay);
  lua_setglobal(L, "overlay");
  // The old value is read before the assignment, so one chunk checks both the getter and the
  // setter.
  EXPECT_EQ(Run("local before = overlay.fpsOnly; overlay.fpsOnly = true; return tostring(before)"), "false");
  EXPECT_TRUE(overlay.fpsOnly());
}

}  // namespace
