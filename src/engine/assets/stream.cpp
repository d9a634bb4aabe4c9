/*
 * Holds the range and position arithmetic the streams share, checked before they move any bytes.
 */
#include "engine/assets/stream.h"

#include <fmt/format.h>

#include <limits>
#include <stdexcept>

namespace engine {

void CheckStreamRange(const char* operation, std::size_t size, std::size_t offset, std::size_t count) {
  // Written as a subtraction because offset + count could wrap: for size 8 and offset 6, a count
  // above 2 is refused, however large.
  if (offset > size || count > size - offset) {
    throw std::out_of_range(
        fmt::format("{}: the range of {} bytes at offset {} lies outside the array of {} bytes", operation,
                    count, offset, size));
  }
}

std::int64_t SeekTarget(const char* operation, std::int64_t offset, SeekOrigin origin, std::int64_t position,
                        std::int64_t length) {
  const std::int64_t base = origin == SeekOrigin::Begin     ? 0
                            : origin == SeekOrigin::Current ? position
                                                            : length;
  // The base is not negative, so only a positive offset can overflow. From End with length 100,
  // offset -30 gives 70; from position 10, -11 gives -1 and throws below.
  if (offset > 0 && base > std::numeric_limits<std::int64_t>::max() - offset) {
    throw std::invalid_argument(
        fmt::format("{}: offset {} from {} lies beyond any position", operation, offset, base));
  }
  if (base + offset < 0) {
    throw std::invalid_argument(
        fmt::format("{}: offset {} from {} leads before the start of the stream", operation, offset, base));
  }
  return base + offset;
}

}  // namespace engine
