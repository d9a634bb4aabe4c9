#include "engine/main_thread_queue.h"

#include <exception>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/uncaught_error.h"

namespace engine {

// Shared by the queue and every poster, so a poster outlives the world safely.
struct detail::MainThreadInbox {
  std::mutex mutex;
  std::vector<std::function<void()>> work;
  bool closed = false;
};

bool MainThreadQueue::Poster::operator()(std::function<void()> work) const {
  if (!inbox_ || !work) return false;
  {
    std::lock_guard lock(inbox_->mutex);
    if (!inbox_->closed) {
      inbox_->work.push_back(std::move(work));
      return true;
    }
  }
  return false;  // `work` goes here, outside the lock
}

MainThreadQueue::MainThreadQueue(World& world)
    : WorldService(world), inbox_(std::make_shared<detail::MainThreadInbox>()) {
  AddFrameHook(FramePhase::FrameStart, [this] { RunPosted(); });
  AddPendingWorkProbe([this] { return Pending() > 0; });
}

MainThreadQueue::~MainThreadQueue() {
  std::vector<std::function<void()>> dropped;  // destroyed here, on the main thread, outside the lock
  std::lock_guard lock(inbox_->mutex);
  inbox_->closed = true;
  dropped.swap(inbox_->work);
}

std::size_t MainThreadQueue::Pending() const {
  std::lock_guard lock(inbox_->mutex);
  return inbox_->work.size();
}

void MainThreadQueue::RunPosted() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard lock(inbox_->mutex);
    batch.swap(inbox_->work);
  }
  for (std::function<void()>& work : batch) {
    try {
      work();
    } catch (...) {
      ReportUncaughtError("MainThreadQueue: posted work", std::current_exception());
    }
    work = nullptr;  // what it holds goes now, before the next one runs
  }
}

}  // namespace engine
