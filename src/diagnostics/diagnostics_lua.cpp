/*
 * Makes the two diagnostics classes readable from Lua by registering their C++ accessors with the
 * export registry. Profiler values are bound as static properties, so scripts need no profiler
 * object, while the overlay's switch belongs to an instance. Both classes name engine::Behaviour
 * as their base, which must already be exported when this runs.
 */
#include "diagnostics/diagnostics_lua.h"

#include <vector>

#include "diagnostics/in_game_profiler.h"
#include "diagnostics/performance_info.h"
#include "lua/exports.h"

void RegisterDiagnosticsLua(lua::Exports& exports) {
  exports.Class<InGameProfiler, engine::Behaviour>("InGameProfiler")
      .StaticProperty("gameTime", &InGameProfiler::gameTime)
      .StaticProperty("timeSinceStartup", &InGameProfiler::timeSinceStartup)
      .StaticProperty("heapMemory", &InGameProfiler::heapMemory)
      .StaticProperty("heapMemoryInMB", &InGameProfiler::heapMemoryInMB)
      .StaticProperty("fps", &InGameProfiler::fps)
      .StaticProperty("roundFps", &InGameProfiler::roundFps)
      .StaticProperty("processorType", &InGameProfiler::processorType)
      .StaticProperty("systemMem", &InGameProfiler::systemMem)
      .StaticProperty("batteryLevel", &InGameProfiler::batteryLevel)
      .StaticProperty("resolution",
                      [] {
                        // The pair is turned into a vector so that Lua gets a sequence: on a 1080
                        // x 1920 screen, index 1 is 1080 and index 2 is 1920.
                        const auto [width, height] = InGameProfiler::resolution();
                        return std::vector<int>{width, height};
                      })
      .StaticProperty("processorCount", &InGameProfiler::processorCount)
      .StaticProperty("processorFrequency", &InGameProfiler::processorFrequency)
      .StaticProperty("gpu", &InGameProfiler::gpu)
      .StaticProperty("gpuType", &InGameProfiler::gpuType)
      .StaticProperty("maxTextureSize", &InGameProfiler::maxTextureSize)
      .StaticProperty("astcSupport", &InGameProfiler::astcSupport)
      .Static("Crash", &InGameProfiler::Crash)
      .Static("Generate1MBBytes", &InGameProfiler::Generate1MBBytes);

  // Writes from Lua go through SetFpsOnly, so the memory and thread block is shown or hidden along
  // with the value.
  exports.Class<PerformanceInfo, engine::Behaviour>("PerformanceInfo")
      .Property("fpsOnly", &PerformanceInfo::fpsOnly, &PerformanceInfo::SetFpsOnly);
}
