/*
 * Drains standard input with polls that never wait, then cuts the collected text into the lines
 * completed so far.
 */
#include "host/typed_lines.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace host {

std::vector<std::string> TypedLines::Take() {
  std::vector<std::string> lines;
  while (!ended_) {
    pollfd ready{STDIN_FILENO, POLLIN, 0};
    // POLLHUP counts as readable too: a closed pipe can report it alone, and the read that returns
    // 0 is what then sets ended_.
    if (::poll(&ready, 1, 0) <= 0 || (ready.revents & (POLLIN | POLLHUP)) == 0) break;
    char buffer[256];
    const ssize_t count = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      ended_ = true;
      break;
    }
    pending_.append(buffer, static_cast<std::size_t>(count));
  }
  for (std::size_t end = pending_.find('\n'); end != std::string::npos; end = pending_.find('\n')) {
    lines.push_back(pending_.substr(0, end));
    pending_.erase(0, end + 1);
  }
  // The input ended in the middle of a line: that line is whole now.
  if (ended_ && !pending_.empty()) lines.push_back(std::exchange(pending_, {}));
  return lines;
}

}  // namespace host
