// Real frame times for the runner's loop (the world's own clock is engine::FrameClock): the seconds
// since the previous frame.
#pragma once

#include <chrono>
#include <thread>

namespace host {

class RealClock {
 public:
  float NextFrame() {
    auto now = std::chrono::steady_clock::now();
    float dt = std::chrono::duration<float>(now - last_).count();
    last_ = now;
    return dt;
  }
  // Sleeps what is left of a frame of `seconds`, counted from the previous NextFrame.
  void WaitFor(float seconds) const {
    auto deadline = last_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                std::chrono::duration<float>(seconds));
    std::this_thread::sleep_until(deadline);
  }

 private:
  std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

}  // namespace host
