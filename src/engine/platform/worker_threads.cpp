/*
 * Counts gives back an override while one is set, and otherwise works the figures out afresh on
 * each call.
 */
#include "engine/platform/worker_threads.h"

#include <algorithm>
#include <optional>

#include "engine/platform/system_info.h"

namespace engine {

namespace {
std::optional<WorkerThreadCounts>& Set() {
  static std::optional<WorkerThreadCounts> counts;
  return counts;
}
}  // namespace

WorkerThreadCounts WorkerThreads::Counts() {
  if (Set()) return *Set();
  // 8 processors give 7 workers; 1 processor gives max(1, 0) = 1.
  const int workers = std::max(1, SystemInfo::ProcessorCount() - 1);
  return WorkerThreadCounts{workers, workers, workers};
}

void WorkerThreads::SetCounts(const WorkerThreadCounts& counts) {
  Set() = counts;
}

void WorkerThreads::ResetCounts() {
  Set().reset();
}

}  // namespace engine
