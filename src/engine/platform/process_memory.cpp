#include "engine/platform/process_memory.h"

#include <fstream>

#if __has_include(<unistd.h>)
#include <unistd.h>
#endif

namespace engine {

std::int64_t ProcessMemory::ResidentBytes() {
#if defined(__linux__)
  // The second figure of statm is the resident size in pages.
  std::ifstream statm("/proc/self/statm");
  std::int64_t size = 0;
  std::int64_t resident = 0;
  const long page = ::sysconf(_SC_PAGESIZE);
  if (statm >> size >> resident && page > 0) return resident * page;
#endif
  return 0;
}

}  // namespace engine
