/*
 * Passes each log line to the console and then to the registered sinks, in the order they were
 * added. Level and silencing hold back only the console, so sinks get lines of every level.
 * LogCapture is itself built on a sink, and all of this shares the one LogState.
 */
#include "engine/log.h"

#include <cstdio>
#include <map>

namespace engine {

namespace {

struct LogState {
  std::map<int, Log::Sink> sinks;
  // Ids only count up, so a removed sink's id is not handed out again.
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
    // The length is passed explicitly because a string_view need not end in a null character.
    std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(line.size()), line.data());
  }
  // A sink may add or remove sinks; walk a copy of the ids.
  std::vector<int> ids;
  ids.reserve(state.sinks.size());
  for (const auto& [id, sink] : state.sinks) ids.push_back(id);
  for (int id : ids) {
    // Looks the id up again, since a sink called earlier in this loop may have removed it. Sinks
    // added during the loop first get the next line.
    auto it = state.sinks.find(id);
    if (it != state.sinks.end()) it->second(level, line);
  }
}

std::string EscapeForLog(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string escaped;
  escaped.reserve(text.size());
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    // Tested on the unsigned byte: as a signed char, 0x80 and above would be negative and fail the
    // comparison with 0x20.
    if (byte >= 0x20 && byte != 0x7f && c != '\\') {
      escaped += c;
      continue;
    }
    escaped += '\\';
    switch (c) {
      case '\\':
        escaped += '\\';
        break;
      case '\n':
        escaped += 'n';
        break;
      case '\r':
        escaped += 'r';
        break;
      case '\t':
        escaped += 't';
        break;
      default:
        escaped += 'x';
        // High half first, then low: 0x1b gives "1" and "b", so the output is "\x1b".
        escaped += kHex[byte >> 4];
        escaped += kHex[byte & 0xf];
    }
  }
  return escaped;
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
  // A count rather than a flag, so with nested captures the console stays silent until the last
  // one ends.
  State().silenced++;
  // The sink holds this capture's address, so the destructor has to remove it before the capture
  // is gone.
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
