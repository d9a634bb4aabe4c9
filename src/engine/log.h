// The engine's log: three levels, any number of sinks, a capture for tests.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class LogLevel { Info, Warning, Error };

class Log {
 public:
  using Sink = std::function<void(LogLevel, std::string_view)>;

  static void Info(std::string_view line) { Write(LogLevel::Info, line); }
  static void Warning(std::string_view line) { Write(LogLevel::Warning, line); }
  static void Error(std::string_view line) { Write(LogLevel::Error, line); }
  static void Write(LogLevel level, std::string_view line);

  // Sinks get every line from now on; the returned id removes the sink again.
  static int AddSink(Sink sink);
  static void RemoveSink(int id);
  // The console sink writes to standard error; on by default.
  static void SetConsole(bool enabled);
  static void SetConsoleLevel(LogLevel lowest);
};

// Outside text (an address, a header name, a server's words, a file name from an archive) made fit for
// a log line: control characters and the backslash come out as escapes (\n, \r, \t, \x1b, \\), so
// that the text can neither end its line nor forge another. Bytes of 0x80 and above stay as they are.
std::string EscapeForLog(std::string_view text);

// Collects every line written while it lives; silences the console meanwhile.
class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };

  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  const std::vector<Line>& Lines() const { return lines_; }
  bool Contains(std::string_view fragment) const;
  bool Contains(LogLevel level, std::string_view fragment) const;
  void Clear() { lines_.clear(); }

 private:
  std::vector<Line> lines_;
  int sink_id_;
};

}  // namespace engine
