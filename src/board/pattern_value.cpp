#include "board/pattern_value.h"

#include <cmath>
#include <limits>

namespace board {

std::int32_t PatternValue(std::int32_t cellCount) {
  // Below two cells the power is under 1 and truncates to 0; the guard also keeps cellCount - 2 in range.
  const double power = cellCount < 2 ? 0.0 : std::ldexp(1.0, cellCount - 2);
  std::int32_t converted;
  if (std::isinf(power)) {
    converted = std::numeric_limits<std::int32_t>::min();
  } else if (power >= 2147483648.0) {
    converted = std::numeric_limits<std::int32_t>::max();
  } else {
    converted = static_cast<std::int32_t>(power);
  }
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(converted) - 1u);
}

}  // namespace board
