// Runs part of a test in a forked child process: as an unprivileged user, since file permissions do not
// bind root, or under a memory ceiling, so that code which allocates what a header claims fails there
// instead of taking the machine's memory.
#pragma once

#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <exception>
#include <fstream>
#include <functional>
#include <string>

struct ChildOptions {
  bool unprivileged = false;
  std::size_t memoryCeiling = 0;  // bytes of new data the child may map; 0 for no ceiling
};

struct ChildOutcome {
  bool skipped = false;  // the child could not give up its privileges
  bool exited = false;   // false when it died instead (an abort of the sanitizers, say)
  std::string text;      // what the body answered, or "threw: " and the exception's text
};

namespace child_run_detail {

inline std::size_t DataMappedNow() {
  std::ifstream status("/proc/self/status");
  std::string word;
  while (status >> word) {
    if (word == "VmData:") {
      std::size_t kib = 0;
      status >> kib;
      return kib * 1024;
    }
  }
  return 0;
}

[[noreturn]] inline void Answer(int fd, const std::string& text, int code) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote <= 0) break;
    done += static_cast<std::size_t>(wrote);
  }
  // No destructors, no exit handlers: the parent's test state belongs to the parent.
  ::_exit(code);
}

}  // namespace child_run_detail

inline ChildOutcome RunInChild(const ChildOptions& options, const std::function<std::string()>& body) {
  int pipeEnds[2];
  if (::pipe(pipeEnds) != 0) return ChildOutcome{false, false, "no pipe"};
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
    return ChildOutcome{false, false, "no fork"};
  }
  if (child == 0) {
    ::close(pipeEnds[0]);
    if (options.unprivileged && ::geteuid() == 0) {
      const gid_t nogroup = 65534;
      const uid_t nobody = 65534;
      if (::setgroups(0, nullptr) != 0 || ::setgid(nogroup) != 0 || ::setuid(nobody) != 0) {
        child_run_detail::Answer(pipeEnds[1], "", 3);
      }
    }
    if (options.memoryCeiling != 0) {
      const rlim_t limit = child_run_detail::DataMappedNow() + options.memoryCeiling;
      const rlimit ceiling{limit, limit};
      ::setrlimit(RLIMIT_DATA, &ceiling);
    }
    std::string text;
    try {
      text = body();
    } catch (const std::exception& error) {
      text = std::string("threw: ") + error.what();
    } catch (...) {
      text = "threw something that is no exception";
    }
    child_run_detail::Answer(pipeEnds[1], text, 0);
  }
  ::close(pipeEnds[1]);
  ChildOutcome outcome;
  char buffer[4096];
  while (true) {
    ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
    if (got <= 0) break;
    outcome.text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(pipeEnds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  outcome.exited = WIFEXITED(status);
  outcome.skipped = outcome.exited && WEXITSTATUS(status) == 3;
  return outcome;
}
