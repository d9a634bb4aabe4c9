// engine::ProcessMemory: how much memory the running process holds, as the system counts it.
#pragma once

#include <cstdint>

namespace engine {

class ProcessMemory {
 public:
  // Bytes of the process resident in memory; 0 where the system does not tell.
  static std::int64_t ResidentBytes();
};

}  // namespace engine
