// A program run in the background for a test: its output read as it comes, a signal to stop it.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace test_support {

class BackgroundProcess {
 public:
  // Starts argv[0] with these arguments, no shell in between. Throws std::runtime_error when it cannot.
  explicit BackgroundProcess(const std::vector<std::string>& argv);
  // Kills the program if it still runs.
  ~BackgroundProcess();
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  // The next line of standard output without its line break; none when the program closed its output
  // or nothing came in time.
  std::optional<std::string> ReadLine(std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Sends `signal` and waits: the exit status, or -1 when the program did not exit normally.
  int Stop(int signal);
  // Waits for the program to end by itself; the exit status as for Stop.
  int Wait();
  // Standard error so far (all of it once the program has ended).
  std::string Err();

 private:
  struct Stream {
    int fd = -1;
    std::string text;
    bool closed = false;
    std::thread reader;
  };
  void Read(Stream& stream);
  void Join();

  pid_t pid_ = -1;
  std::optional<int> status_;
  Stream out_;
  Stream err_;
  std::size_t outRead_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
};

}  // namespace test_support
