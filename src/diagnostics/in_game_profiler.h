// InGameProfiler: the frame rate, a game clock and the device's capabilities for testers and the Lua code,
// a warning on low memory, and two test operations.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "engine/bytes.h"
#include "engine/component.h"
#include "engine/object.h"

// The first profiler created registers itself for the process and survives scene loads; the static
// members read the registered one. Later profilers measure for themselves and are not seen.
//
// Each frame that the application is not paused adds the frame time unaffected by the time scale to the
// game clock and to the current measurement, and counts the frame; the first frame after a pause counts
// as no time, so the clock skips the time spent away. A measurement ends at the first frame that brings
// it to m_fpsCheckInterval or beyond: the frame rate becomes its frames over its time.
class InGameProfiler : public engine::Behaviour {
 public:
  ~InGameProfiler() override;

  // Whole seconds of the game clock, the fraction cut off; 0 without a registered profiler.
  static int gameTime();
  // The real time since the application started at which the registered profiler was created; 0
  // without one.
  static float timeSinceStartup();
  // Bytes in use in the heap that the host's own code allocates from.
  static std::int64_t heapMemory();
  static float heapMemoryInMB();
  // The last finished measurement of the registered profiler; 0 without one.
  static float fps();
  // fps to the nearest whole number, a half to the even neighbour.
  static int roundFps();
  static std::string processorType();
  // Megabytes.
  static int systemMem();
  // The level (0 to 1) times 100, rounded as roundFps; -100 when the device reports no level.
  static int batteryLevel();
  // Width and height in pixels.
  static std::pair<int, int> resolution();
  static int processorCount();
  // MHz.
  static int processorFrequency();
  static std::string gpu();
  // The graphics interface in use.
  static std::string gpuType();
  static int maxTextureSize();
  // The ASTC block sizes the device can sample: bit 0 12x12, 1 10x10, 2 8x8, 3 6x6, 4 5x5, 5 4x4.
  static int astcSupport();
  // Ends the process at once with a forced access violation, for testing crash reporting.
  [[noreturn]] static void Crash();
  // 1,048,576 bytes, every one 1.
  static engine::Bytes Generate1MBBytes();

  // Length of one frame rate measurement, in seconds; set before the object becomes active.
  float m_fpsCheckInterval = 1;

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationPause(bool paused) override;

 private:
  static inline engine::Ref<InGameProfiler> s_inst;

  float m_fps = 0;
  float m_fpsCheckTimer = 0;
  std::int32_t m_fpsFrameCount = 0;
  bool m_pause = false;
  bool m_frameFromBackground = false;
  double m_gameTime = 0;
  float m_awakeTime = 0;
  int lowMemoryListener_ = 0;  // 0: not subscribed
};
