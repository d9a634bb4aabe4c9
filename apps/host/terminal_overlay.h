// The performance overlay of zerun-host run --overlay: the profiler and the overlay in the world, their
// lines written to the terminal as the overlay rewrites them.
#pragma once

#include <cstdio>
#include <string>

#include "engine/math.h"
#include "engine/object.h"

class InGameProfiler;
class PerformanceInfo;
namespace engine {
class Text;
class World;
}  // namespace engine

namespace host {

// Builds the root object "Performance Overlay" with an InGameProfiler and a PerformanceInfo over three
// texts, in full mode. After each frame in which a shown text or its colour changed, one line goes to
// `out`: "overlay: fps 60 | mem 120 /3.4 /0.52mb | threads 15 / 15 / 15", leaving out what is hidden
// or not written yet; with `colours` each figure is in its overlay colour as ANSI escape codes.
class TerminalOverlay {
 public:
  TerminalOverlay(engine::World& world, std::FILE* out, bool colours);
  ~TerminalOverlay();
  TerminalOverlay(const TerminalOverlay&) = delete;
  TerminalOverlay& operator=(const TerminalOverlay&) = delete;

  // The line as the texts stand now.
  std::string Line() const;
  PerformanceInfo& Overlay() const { return *overlay_; }

  // The ANSI code that writes in this colour: the basic ones for the overlay's colours, else 24-bit.
  static std::string AnsiColour(engine::Color colour);
  // Colours go to a terminal that has them: not into a file or a pipe, nor with NO_COLOR set or a
  // TERM that is unset or "dumb".
  static bool ColoursFor(std::FILE* out);

 private:
  void AfterFrame();
  std::string Figure(const engine::Ref<engine::Text>& text) const;

  engine::World& world_;
  std::FILE* out_;
  bool colours_;
  PerformanceInfo* overlay_ = nullptr;
  engine::Ref<engine::Text> fps_;
  engine::Ref<engine::Text> mem_;
  engine::Ref<engine::Text> threads_;
  std::string written_;
  int hook_ = 0;
};

}  // namespace host
