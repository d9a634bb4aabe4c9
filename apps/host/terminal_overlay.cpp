/*
 * Builds the performance overlay as objects in the world and mirrors its texts to a stream. The
 * constructor wires three texts into a PerformanceInfo and registers a late frame hook. At that
 * hook AfterFrame composes the line through Line and Figure, and writes it when it differs from
 * the last one written. The world is held by reference and must outlive this object.
 */
#include "host/terminal_overlay.h"

#include <fmt/format.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <string_view>

#include "diagnostics/in_game_profiler.h"
#include "diagnostics/performance_info.h"
#include "engine/scene_object.h"
#include "engine/ui/text.h"
#include "engine/world.h"

namespace host {

namespace {

int Channel(float value) {
  // Clamps before scaling, so the result stays within 0 to 255: 0.5 gives 127.5, rounded to 128,
  // and 1.7 gives 255.
  return static_cast<int>(std::lround(std::fmin(std::fmax(value, 0.0f), 1.0f) * 255));
}

}  // namespace

TerminalOverlay::TerminalOverlay(engine::World& world, std::FILE* out, bool colours)
    : world_(world), out_(out), colours_(colours) {
  engine::SceneObject& root = world.CreateSceneObject("Performance Overlay");
  root.AddComponent<InGameProfiler>();
  // Inactive while the fields are set, as the editor sets them before the overlay wakes.
  engine::SceneObject& view = world.CreateSceneObject("Performance Info", &root);
  view.SetActive(false);
  engine::SceneObject& info = world.CreateSceneObject("MemThreadInfo", &view);
  // The fps text hangs beside MemThreadInfo, not under it, so switching that object off hides the
  // other two figures and keeps this one.
  fps_ = &world.CreateSceneObject("FPS", &view).AddComponent<engine::Text>();
  mem_ = &world.CreateSceneObject("Memory", &info).AddComponent<engine::Text>();
  threads_ = &world.CreateSceneObject("Threads", &info).AddComponent<engine::Text>();
  overlay_ = &view.AddComponent<PerformanceInfo>();
  overlay_->m_fpsText = fps_;
  overlay_->m_memText = mem_;
  overlay_->m_threadText = threads_;
  overlay_->m_memThreadInfo = &info;
  overlay_->m_startWithFPSOnly = false;
  view.SetActive(true);
  hook_ = world.AddFrameHook(engine::FramePhase::Late, [this] { AfterFrame(); });
}

TerminalOverlay::~TerminalOverlay() {
  // The hook captured this, so it must go before the object does, or the next frame would call
  // into freed memory.
  world_.RemoveFrameHook(hook_);
}

std::string TerminalOverlay::AnsiColour(engine::Color colour) {
  if (colour == PerformanceInfo::kGreen) return "\033[32m";
  if (colour == PerformanceInfo::kYellow) return "\033[33m";
  if (colour == PerformanceInfo::kRed) return "\033[31m";
  if (colour == PerformanceInfo::kWhite) return "\033[37m";
  return fmt::format("\033[38;2;{};{};{}m", Channel(colour.r), Channel(colour.g), Channel(colour.b));
}

bool TerminalOverlay::ColoursFor(std::FILE* out) {
  const char* term = std::getenv("TERM");
  // NO_COLOR counts by its presence: even an empty value turns colours off.
  return ::isatty(::fileno(out)) == 1 && std::getenv("NO_COLOR") == nullptr && term != nullptr &&
         std::string_view(term) != "dumb";
}

std::string TerminalOverlay::Figure(const engine::Ref<engine::Text>& text) const {
  const engine::Text* shown = text.Get();
  if (shown == nullptr || !shown->GetSceneObject().ActiveInHierarchy() || shown->GetText().empty()) return {};
  if (!colours_) return shown->GetText();
  // The reset code at the end keeps the colour from running into the label that follows.
  return AnsiColour(shown->GetColor()) + shown->GetText() + "\033[0m";
}

std::string TerminalOverlay::Line() const {
  std::string line = "overlay:";
  const auto add = [&](const char* label, const engine::Ref<engine::Text>& text, bool first) {
    const std::string figure = Figure(text);
    if (!figure.empty()) line += fmt::format("{} {} {}", first ? "" : " |", label, figure);
  };
  add("fps", fps_, true);
  add("mem", mem_, false);
  add("threads", threads_, false);
  return line;
}

void TerminalOverlay::AfterFrame() {
  std::string line = Line();
  // The colour codes are part of the line, so with colours on a change of colour alone writes it
  // again.
  if (line == written_) return;
  std::fprintf(out_, "%s\n", line.c_str());
  std::fflush(out_);
  written_ = std::move(line);
}

}  // namespace host
