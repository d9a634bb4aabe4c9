// engine::WorkerThreads: the figures of the engine's pool of worker threads.
#pragma once

namespace engine {

struct WorkerThreadCounts {
  int maximum = 0;
  int minimum = 0;
  int available = 0;  // idle workers, ready for a job
  bool operator==(const WorkerThreadCounts&) const = default;
};

// The headless engine runs every job on the main thread, so its pool is a fixed description: one worker
// per processor core beside the main thread's (at least one), as many kept as made, every one idle. The
// runner or a test may make it report other figures.
class WorkerThreads {
 public:
  static WorkerThreadCounts Counts();
  static void SetCounts(const WorkerThreadCounts& counts);
  // Back to the fixed description.
  static void ResetCounts();
};

}  // namespace engine
