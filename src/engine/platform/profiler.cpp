#include "engine/platform/profiler.h"

#include <malloc.h>

// Under AddressSanitizer every allocation goes to its allocator, which the C library's figures miss.
#if defined(__SANITIZE_ADDRESS__)
#define ZERUN_ASAN_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ZERUN_ASAN_ALLOCATOR 1
#endif
#endif

#if defined(ZERUN_ASAN_ALLOCATOR)
#include <cstddef>
// The sanitizer runtime's count of bytes allocated and not freed (GCC ships no header for it).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace engine {

std::int64_t Profiler::HostHeapAllocatedBytes() {
#if defined(ZERUN_ASAN_ALLOCATOR)
  return static_cast<std::int64_t>(__sanitizer_get_current_allocated_bytes());
#elif defined(__GLIBC__)
  // uordblks: the chunks in use in every arena; hblkhd: the large blocks mapped on their own.
  const struct mallinfo2 info = mallinfo2();
  return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
#elif defined(__ANDROID__)
  const struct mallinfo info = mallinfo();
  return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
#else
  return 0;
#endif
}

}  // namespace engine
