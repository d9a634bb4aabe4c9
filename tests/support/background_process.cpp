/*
 * Runs a child program with its standard output and error on two pipes, each drained by its own
 * thread into a text buffer, so the child does not stall on a full pipe while the test is busy.
 * Readers and callers share those buffers under one mutex, and a condition variable wakes a
 * waiting ReadLine. Stop ends in Wait, which reaps the child, keeps its status and joins the
 * readers.
 */
#include "support/background_process.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

extern char** environ;

namespace test_support {

BackgroundProcess::BackgroundProcess(const std::vector<std::string>& argv) {
  int outPipe[2];
  int errPipe[2];
  if (pipe(outPipe) != 0) throw std::runtime_error("cannot make a pipe");
  if (pipe(errPipe) != 0) {
    close(outPipe[0]);
    close(outPipe[1]);
    throw std::runtime_error("cannot make a pipe");
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
  posix_spawn_file_actions_addclose(&actions, outPipe[0]);
  posix_spawn_file_actions_addclose(&actions, errPipe[0]);
  std::vector<char*> args;
  for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
  args.push_back(nullptr);
  const int spawned = posix_spawn(&pid_, args[0], &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // A pipe reports end of file only once every write end is closed, so with these left open the
  // readers would never return and Join would hang.
  close(outPipe[1]);
  close(errPipe[1]);
  out_.fd = outPipe[0];
  err_.fd = errPipe[0];
  if (spawned != 0) {
    close(out_.fd);
    close(err_.fd);
    throw std::runtime_error("cannot start " + argv[0] + ": " + std::strerror(spawned));
  }
  out_.reader = std::thread([this] { Read(out_); });
  err_.reader = std::thread([this] { Read(err_); });
}

BackgroundProcess::~BackgroundProcess() {
  if (!status_) Stop(SIGKILL);
  Join();
}

void BackgroundProcess::Read(Stream& stream) {
  std::array<char, 4096> buffer;
  for (;;) {
    const ssize_t n = read(stream.fd, buffer.data(), buffer.size());
    if (n < 0 && errno == EINTR) continue;
    const std::lock_guard lock(mutex_);
    if (n <= 0) {
      stream.closed = true;
      changed_.notify_all();
      return;
    }
    stream.text.append(buffer.data(), static_cast<std::size_t>(n));
    changed_.notify_all();
  }
}

// Call it without mutex_ held, since a reader needs the lock to finish. A second call does
// nothing: no thread is joinable and fd is -1.
void BackgroundProcess::Join() {
  for (Stream* stream : {&out_, &err_}) {
    if (stream->reader.joinable()) stream->reader.join();
    if (stream->fd >= 0) close(stream->fd);
    stream->fd = -1;
  }
}

std::optional<std::string> BackgroundProcess::ReadLine(std::chrono::milliseconds timeout) {
  std::unique_lock lock(mutex_);
  std::size_t end = std::string::npos;
  changed_.wait_for(lock, timeout, [&] {
    // With text "a\nbc\n" and outRead_ at 2, end is 4, the line is "bc" and outRead_ becomes 5.
    end = out_.text.find('\n', outRead_);
    return end != std::string::npos || out_.closed;
  });
  if (end == std::string::npos) return std::nullopt;
  std::string line = out_.text.substr(outRead_, end - outRead_);
  outRead_ = end + 1;
  return line;
}

int BackgroundProcess::Stop(int signal) {
  // Once reaped, the pid may belong to another process, so no signal is sent.
  if (!status_) kill(pid_, signal);
  return Wait();
}

int BackgroundProcess::Wait() {
  if (!status_) {
    int raw = 0;
    while (waitpid(pid_, &raw, 0) < 0 && errno == EINTR) {
    }
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    Join();
  }
  return *status_;
}

std::string BackgroundProcess::Err() {
  const std::lock_guard lock(mutex_);
  return err_.text;
}

}  // namespace test_support
