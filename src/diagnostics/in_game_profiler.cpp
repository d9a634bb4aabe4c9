/*
 * Measures frame rate and unpaused play time frame by frame, and answers device queries straight
 * from the platform layer. Awake registers the first instance in s_inst, Update accumulates into
 * that instance's own fields, and the static clock and rate getters read them through s_inst,
 * returning 0 when it is empty. Pause events arrive separately and only set flags, which the next
 * Update acts on.
 */
#include "diagnostics/in_game_profiler.h"

#include <algorithm>
#include <limits>

#include "engine/log.h"
#include "engine/math.h"
#include "engine/platform/application.h"
#include "engine/platform/forced_crash.h"
#include "engine/platform/profiler.h"
#include "engine/platform/screen.h"
#include "engine/platform/system_info.h"
#include "engine/world.h"

InGameProfiler::~InGameProfiler() {
  // Covers a profiler that is destroyed without OnDestroy; after OnDestroy the id is 0 and nothing
  // is removed twice.
  if (lowMemoryListener_ != 0) engine::Application::RemoveLowMemoryListener(lowMemoryListener_);
}

int InGameProfiler::gameTime() {
  const InGameProfiler* profiler = s_inst.Get();
  if (profiler == nullptr) return 0;
  // Clamped before the cast, because converting a double beyond int's range is undefined. A clock
  // of 12.9 gives 12.
  return static_cast<int>(
      std::clamp(profiler->m_gameTime, 0.0, static_cast<double>(std::numeric_limits<int>::max())));
}

float InGameProfiler::timeSinceStartup() {
  const InGameProfiler* profiler = s_inst.Get();
  return profiler == nullptr ? 0 : profiler->m_awakeTime;
}

std::int64_t InGameProfiler::heapMemory() {
  return engine::Profiler::HostHeapAllocatedBytes();
}

float InGameProfiler::heapMemoryInMB() {
  return static_cast<float>(heapMemory()) / 1048576.0f;
}

float InGameProfiler::fps() {
  const InGameProfiler* profiler = s_inst.Get();
  return profiler == nullptr ? 0 : profiler->m_fps;
}

int InGameProfiler::roundFps() {
  // 59.5 gives 60, but 58.5 gives 58, the even neighbour.
  return engine::Mathf::RoundToInt(fps());
}

std::string InGameProfiler::processorType() {
  return engine::SystemInfo::ProcessorType();
}

int InGameProfiler::systemMem() {
  return engine::SystemInfo::SystemMemorySize();
}

int InGameProfiler::batteryLevel() {
  return engine::Mathf::RoundToInt(static_cast<double>(engine::SystemInfo::BatteryLevel() * 100.0f));
}

std::pair<int, int> InGameProfiler::resolution() {
  return {engine::Screen::Width(), engine::Screen::Height()};
}

int InGameProfiler::processorCount() {
  return engine::SystemInfo::ProcessorCount();
}

int InGameProfiler::processorFrequency() {
  return engine::SystemInfo::ProcessorFrequency();
}

std::string InGameProfiler::gpu() {
  return engine::SystemInfo::GraphicsDeviceName();
}

std::string InGameProfiler::gpuType() {
  return engine::SystemInfo::GraphicsDeviceType();
}

int InGameProfiler::maxTextureSize() {
  return engine::SystemInfo::MaxTextureSize();
}

int InGameProfiler::astcSupport() {
  using engine::TextureFormat;
  // Bit i for the i-th size, largest blocks first.
  constexpr TextureFormat kBlocks[] = {TextureFormat::Astc12x12, TextureFormat::Astc10x10,
                                       TextureFormat::Astc8x8,   TextureFormat::Astc6x6,
                                       TextureFormat::Astc5x5,   TextureFormat::Astc4x4};
  int mask = 0;
  // The array order fixes the bit numbers that callers rely on. A device with only 8x8 and 4x4
  // returns 4 + 32 = 36.
  for (int bit = 0; bit < 6; ++bit) {
    if (engine::SystemInfo::SupportsTextureFormat(kBlocks[bit])) mask |= 1 << bit;
  }
  return mask;
}

void InGameProfiler::Crash() {
  engine::ForceAccessViolation();
}

engine::Bytes InGameProfiler::Generate1MBBytes() {
  return engine::Bytes(1048576, 1);
}

void InGameProfiler::Awake() {
  // Only the profiler that registers is kept across scene loads; later ones go with their scene.
  if (engine::IsNull(s_inst)) {
    s_inst = this;
    GetSceneObject().DontDestroyOnLoad();
  }
  m_awakeTime = static_cast<float>(GetSceneObject().GetWorld().Time().RealtimeSinceStartup());
}

void InGameProfiler::Start() {
  // The id doubles as the subscribed flag, so the listener is added at most once.
  if (lowMemoryListener_ == 0) {
    lowMemoryListener_ = engine::Application::AddLowMemoryListener(
        [] { engine::Log::Warning("Low memory warning received."); });
  }
}

void InGameProfiler::OnDestroy() {
  // A later profiler must not clear the registration of the first. Once it is cleared, the next
  // profiler to awake registers; those already awake do not take over.
  if (s_inst.Get() == this) s_inst = nullptr;
  if (lowMemoryListener_ != 0) engine::Application::RemoveLowMemoryListener(lowMemoryListener_);
  lowMemoryListener_ = 0;
}

void InGameProfiler::OnApplicationPause(bool paused) {
  // Only a real change from paused to running marks the frame; a repeated false has no effect.
  if (m_pause && !paused) m_frameFromBackground = true;
  m_pause = paused;
}

void InGameProfiler::Update() {
  if (m_pause) return;
  // The first delta after a pause would include the time away. The frame is still counted below,
  // only its time is dropped.
  const float dt = m_frameFromBackground ? 0.0f : GetSceneObject().GetWorld().Time().UnscaledDeltaTime();
  m_frameFromBackground = false;
  m_fpsCheckTimer += dt;
  m_gameTime += dt;
  ++m_fpsFrameCount;
  // With an interval of 1 and frames of 0.3 seconds, the fourth frame brings the timer to 1.2 and
  // the rate becomes 4 / 1.2, about 3.33.
  if (m_fpsCheckTimer >= m_fpsCheckInterval) {
    // An interval of 0 can be reached with no time elapsed; the previous rate is then kept instead
    // of dividing by zero.
    if (m_fpsCheckTimer > 0) m_fps = static_cast<float>(m_fpsFrameCount) / m_fpsCheckTimer;
    m_fpsCheckTimer = 0;
    m_fpsFrameCount = 0;
  }
}
