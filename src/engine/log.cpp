#include "engine/log.h"

#include <cstdio>
#include <map>

namespace engine {

namespace {

struct LogState {
  std::map<int, Log::Sink> sinks;
  int next_id = 1;
  int silenced = 0;  // live captures
  bool console = true;
  LogLevel console_level = LogLevel::Info;
};

LogState& State() {
  static LogState state;
  return state;
}

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "?";
}

}  // namespace

void Log::Write(LogLevel level, std::string_view line) {
  LogState& state = State();
  if (state.console && state.silenced == 0 && level >= state.console_level) {
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(line.size()), line.data());
  }
  // A sink may add or remove sinks; walk a copy of the ids.
  std::vector<int> ids;
  ids.reserve(state.sinks.size());
  for (const auto& [id, sink] : state.sinks) ids.push_back(id);
  for (int id : ids) {
    auto it = state.sinks.find(id);
    if (it != state.sinks.end()) it->second(level, line);
  }
}

int Log::AddSink(Sink sink) {
  LogState& state = State();
  int id = state.next_id++;
  state.sinks.emplace(id, std::move(sink));
  return id;
}

void Log::RemoveSink(int id) {
  State().sinks.erase(id);
}
void Log::SetConsole(bool enabled) {
  State().console = enabled;
}
void Log::SetConsoleLevel(LogLevel lowest) {
  State().console_level = lowest;
}

LogCapture::LogCapture() {
  State().silenced++;
  sink_id_ = Log::AddSink([this](LogLevel level, std::string_view line) {
    lines_.push_back({level, std::string(line)});
  });
}

LogCapture::~LogCapture() {
  Log::RemoveSink(sink_id_);
  State().silenced--;
}

bool LogCapture::Contains(std::string_view fragment) const {
  for (const Line& line : lines_) {
    if (line.text.find(fragment) != std::string::npos) return true;
  }
  return false;
}

bool LogCapture::Contains(LogLevel level, std::string_view fragment) const {
  for (const Line& line : lines_) {
    if (line.level == level && line.text.find(fragment) != std::string::npos) return true;
  }
  return false;
}

}  // namespace engine
