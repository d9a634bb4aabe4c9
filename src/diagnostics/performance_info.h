// PerformanceInfo: the performance overlay: the frame rate, and unless reduced to it, the worker thread
// pool's figures and three memory figures, each coloured by thresholds.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/component.h"
#include "engine/math.h"
#include "engine/object.h"

namespace engine {
class SceneObject;
class Text;
}  // namespace engine

// The fields are the editor's: set them before the object becomes active, since Awake reads them. A text
// that is not set is not written. The overlay keeps what it showed last only to leave unchanged texts
// alone; in reduced mode the thread and memory texts keep what they showed and are hidden.
class PerformanceInfo : public engine::Behaviour {
 public:
  // Where the memory used by the application comes from: a count of bytes.
  using MemoryUsedSource = std::function<std::int64_t()>;

  static constexpr engine::Color kGreen{0, 1, 0, 1};
  static constexpr engine::Color kYellow{1, 0.92156863f, 0.015686275f, 1};
  static constexpr engine::Color kRed{1, 0, 0, 1};
  static constexpr engine::Color kWhite{1, 1, 1, 1};
  // Used memory from which the memory text is yellow (500 MiB), and red (650 MiB).
  static constexpr std::int64_t kMemoryYellowFrom = 524288000;
  static constexpr std::int64_t kMemoryRedFrom = 681574400;

  ~PerformanceInfo() override;

  bool fpsOnly() const { return m_fpsOnly; }
  // A different value is stored, and the memory and thread lines are shown exactly when it is false.
  void SetFpsOnly(bool value);

  // The colour of a frame rate: green from 55, yellow from 30, red below.
  static engine::Color FpsColor(int fps);
  // The colour of the memory used: green below 500 MiB, yellow below 650 MiB, red from there.
  static engine::Color MemoryColor(std::int64_t used);
  // "{used MiB, rounded down} /{heap MiB, one decimal} /{Lua heap MiB, two decimals}mb", the decimals
  // rounded half away from zero.
  static std::string MemoryText(std::int64_t used, float heapMiB, float luaHeapMiB);

  // The application's memory use: SystemUtil.GetMemoryUsed on the Android platform, the process's
  // resident size on the desktop's, unless a source is set; an empty source puts those back.
  static void SetMemoryUsedSource(MemoryUsedSource source);
  static std::int64_t MemoryUsed();

  engine::Ref<engine::Text> m_fpsText;
  engine::Ref<engine::Text> m_memText;
  engine::Ref<engine::Text> m_threadText;
  // Holds the memory and thread lines.
  engine::Ref<engine::SceneObject> m_memThreadInfo;
  bool m_startWithFPSOnly = false;
  // Seconds between memory lines.
  float m_memCheckTime = 1;

 protected:
  void Awake() override;
  void Update() override;

 private:
  void ShowMemThreadInfo() const;

  std::int32_t m_fps = -1;
  std::int32_t m_threadMax = -1;
  std::int32_t m_threadMin = -1;
  std::int32_t m_threadAvailable = -1;
  float m_memCheckTimer = 0;
  bool m_fpsOnly = true;
};
