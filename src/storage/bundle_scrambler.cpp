#include "storage/bundle_scrambler.h"

#include "config/build_settings.h"

// Unscrambling runs as fast as the memory it passes over where the processor has wide vectors, which a
// build for the baseline instruction set cannot assume: on x86-64 with the GNU C library the loops are
// built twice and the loader picks one for the machine.
#if defined(__x86_64__) && defined(__GLIBC__) && (defined(__GNUC__) || defined(__clang__))
#define ZERUN_WIDE_VECTORS __attribute__((target_clones("avx2", "default")))
#else
#define ZERUN_WIDE_VECTORS
#endif

namespace storage {

std::uint8_t BundleKey() {
  return build_settings::storage::bundleKey;
}

// Plain loops over local pointers and sizes, which the compiler turns into vector operations.
ZERUN_WIDE_VECTORS void XorWithKey(std::span<std::uint8_t> bytes, std::uint8_t key) {
  std::uint8_t* data = bytes.data();
  const std::size_t size = bytes.size();
  for (std::size_t i = 0; i < size; ++i) data[i] ^= key;
}

ZERUN_WIDE_VECTORS void XorCopy(const std::uint8_t* __restrict from, std::uint8_t* __restrict to,
                                std::size_t size, std::uint8_t key) {
  for (std::size_t i = 0; i < size; ++i) to[i] = from[i] ^ key;
}

}  // namespace storage
