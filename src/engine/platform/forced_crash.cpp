#include "engine/platform/forced_crash.h"

#include <csignal>
#include <cstdlib>

#if __has_include(<sys/mman.h>)
#include <sys/mman.h>
#define ZERUN_HAVE_MMAN 1
#endif

namespace engine {

void ForceAccessViolation() {
#if defined(ZERUN_HAVE_MMAN)
  // A page mapped without any access: the write faults whatever the compiler may assume about addresses.
  void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (page != MAP_FAILED) *static_cast<volatile int*>(page) = 1;
#endif
  // Only where no such page could be had.
  std::raise(SIGSEGV);
  std::abort();
}

}  // namespace engine
