#include "storage/bundle_scrambler.h"

#include <cstring>

#include "config/build_settings.h"
#include "engine/assets/stream.h"

namespace storage {

std::uint8_t BundleKey() {
  return build_settings::storage::bundleKey;
}

void XorWithKey(std::span<std::uint8_t> bytes, std::uint8_t key) {
  // Eight bytes at a time, which the compiler widens further; the tail byte by byte.
  const std::uint64_t wide = 0x0101010101010101ULL * key;
  std::uint8_t* data = bytes.data();
  std::size_t i = 0;
  for (; i + 8 <= bytes.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, data + i, 8);
    word ^= wide;
    std::memcpy(data + i, &word, 8);
  }
  for (; i < bytes.size(); ++i) data[i] ^= key;
}

namespace detail {
void CheckRange(const char* operation, std::size_t size, std::size_t offset, std::size_t count) {
  engine::CheckStreamRange(operation, size, offset, count);
}
}  // namespace detail

}  // namespace storage
