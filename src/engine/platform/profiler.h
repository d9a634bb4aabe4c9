// engine::Profiler: what the engine measures of the running process.
#pragma once

#include <cstdint>

namespace engine {

class Profiler {
 public:
  // Bytes in use in the heap that the host's own code allocates from (operator new and malloc): the
  // allocator's count of bytes handed out and not yet freed, without its free lists and bookkeeping.
  // 0 where the platform's allocator tells nothing.
  static std::int64_t HostHeapAllocatedBytes();
};

}  // namespace engine
