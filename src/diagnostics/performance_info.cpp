/*
 * Feeds the on-screen overlay with frame rate, worker thread counts and memory use, coloured by
 * how healthy they are. Update takes the rate from InGameProfiler every frame, then stops there in
 * FPS-only mode; otherwise it compares the thread counts with those last shown and reads memory on
 * a timer. Rate and thread texts are rewritten only when their values change.
 */
#include "diagnostics/performance_info.h"

#include <fmt/format.h>

#include <cmath>
#include <utility>

#include "diagnostics/in_game_profiler.h"
#include "engine/platform/process_memory.h"
#include "engine/platform/worker_threads.h"
#include "engine/scene_object.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "luahost/lua_manager.h"
#include "platform/android/system_util.h"
#include "platform/host_platform.h"

namespace {

constexpr double kMiB = 1048576.0;

// One source shared by all overlays, empty until SetMemoryUsedSource fills it.
PerformanceInfo::MemoryUsedSource& Source() {
  static PerformanceInfo::MemoryUsedSource source;
  return source;
}

// value with this many decimals, a half rounded away from zero as the overlay's number formats do. A
// float times 100 is exact in a double, so the half is seen where it is.
std::string Fixed(float value, int decimals) {
  const double scale = decimals == 1 ? 10.0 : 100.0;
  const double scaled = std::round(static_cast<double>(value) * scale);
  // Works on the magnitude and adds the sign at the end. With two decimals, 3.0625 scales to
  // 306.25, rounds to 306 and splits into 3 and 6, padded to "3.06". A value of -0.001 rounds to
  // zero and prints without a minus.
  const auto units = static_cast<long long>(std::fabs(scaled));
  const long long whole = units / static_cast<long long>(scale);
  const long long part = units % static_cast<long long>(scale);
  return fmt::format("{}{}.{:0{}}", scaled < 0 ? "-" : "", whole, part, decimals);
}

// A text that is not set, or is gone, is skipped, so an overlay may leave some out.
void Write(const engine::Ref<engine::Text>& text, std::string content, engine::Color color) {
  if (engine::Text* target = text.Get()) {
    target->SetText(std::move(content));
    target->SetColor(color);
  }
}

}  // namespace

PerformanceInfo::~PerformanceInfo() = default;

engine::Color PerformanceInfo::FpsColor(int fps) {
  if (fps >= 55) return kGreen;
  if (fps >= 30) return kYellow;
  return kRed;
}

engine::Color PerformanceInfo::MemoryColor(std::int64_t used) {
  // The limits belong to the worse colour: exactly kMemoryYellowFrom is already yellow.
  if (used < kMemoryYellowFrom) return kGreen;
  if (used < kMemoryRedFrom) return kYellow;
  return kRed;
}

std::string PerformanceInfo::MemoryText(std::int64_t used, float heapMiB, float luaHeapMiB) {
  // Process memory is cut to whole MiB while the heaps keep decimals: 1572864 bytes with heaps of
  // 1.5 and 0.25 reads "1 /1.5 /0.25mb".
  return fmt::format("{} /{} /{}mb", used / 1048576, Fixed(heapMiB, 1), Fixed(luaHeapMiB, 2));
}

void PerformanceInfo::SetMemoryUsedSource(MemoryUsedSource source) {
  Source() = std::move(source);
}

std::int64_t PerformanceInfo::MemoryUsed() {
  // A source that was set wins on every platform; setting an empty one brings the platform's own
  // figure back.
  if (Source()) return Source()();
  if (Plexa::ChosenPlatform() == Plexa::HostPlatform::Android)
    return Zerun::Common::SystemUtil::GetMemoryUsed();
  // The desktop's answer to the same question.
  return engine::ProcessMemory::ResidentBytes();
}

void PerformanceInfo::SetFpsOnly(bool value) {
  if (value == m_fpsOnly) return;
  m_fpsOnly = value;
  ShowMemThreadInfo();
}

void PerformanceInfo::ShowMemThreadInfo() const {
  if (engine::SceneObject* info = m_memThreadInfo.Get()) info->SetActive(!m_fpsOnly);
}

void PerformanceInfo::Awake() {
  // Written directly, not through SetFpsOnly, which would return early on an equal value and leave
  // the block's visibility unset.
  m_fpsOnly = m_startWithFPSOnly;
  ShowMemThreadInfo();
  m_memCheckTimer = 0;
}

void PerformanceInfo::Update() {
  const int fps = InGameProfiler::roundFps();
  // Checked ahead of the FPS-only return, so the rate stays live in both modes.
  if (fps != m_fps) {
    Write(m_fpsText, std::to_string(fps), FpsColor(fps));
    m_fps = fps;
  }
  // The memory timer also stands still in this mode and resumes from where it was.
  if (m_fpsOnly) return;

  const engine::WorkerThreadCounts threads = engine::WorkerThreads::Counts();
  if (threads.maximum != m_threadMax || threads.minimum != m_threadMin ||
      threads.available != m_threadAvailable) {
    m_threadMax = threads.maximum;
    m_threadMin = threads.minimum;
    m_threadAvailable = threads.available;
    // Shown as maximum, minimum, available; red means that no worker is free.
    Write(m_threadText, fmt::format("{0} / {1} / {2}", m_threadMax, m_threadMin, m_threadAvailable),
          m_threadAvailable > 0 ? kWhite : kRed);
  }

  m_memCheckTimer += GetSceneObject().GetWorld().Time().UnscaledDeltaTime();
  // The memory figures are gathered once per m_memCheckTime, not every frame. Real time is used,
  // so a changed time scale does not alter the pace.
  if (m_memCheckTimer >= m_memCheckTime) {
    m_memCheckTimer = 0;
    const std::int64_t used = MemoryUsed();
    const LuaManager* lua = LuaManager::Instance.Get();
    // Before a LuaManager exists its heap is shown as 0.00.
    const float luaHeapMiB = lua == nullptr ? 0.0f : static_cast<float>(lua->GetMemory() / kMiB);
    Write(m_memText, MemoryText(used, InGameProfiler::heapMemoryInMB(), luaHeapMiB), MemoryColor(used));
  }
}
