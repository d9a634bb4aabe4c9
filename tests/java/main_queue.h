// A stand-in for the main thread's work queue: Java threads post through the dispatcher, the test
// thread runs what was posted.
#pragma once

#include <deque>
#include <functional>
#include <mutex>

#include "java/listener.h"

namespace java_test {

class MainQueue {
 public:
  java::Dispatcher Dispatcher() {
    return [this](std::function<void()> work) {
      std::lock_guard lock(mutex_);
      work_.push_back(std::move(work));
    };
  }
  // Runs what was posted so far, oldest first; answers how many ran.
  std::size_t RunAll() {
    std::deque<std::function<void()>> taken;
    {
      std::lock_guard lock(mutex_);
      taken.swap(work_);
    }
    for (auto& work : taken) work();
    return taken.size();
  }

 private:
  std::mutex mutex_;
  std::deque<std::function<void()>> work_;
};

}  // namespace java_test
