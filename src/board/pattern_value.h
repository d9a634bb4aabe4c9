// The worth of one found pattern in the board value estimate.
#pragma once

#include <cstdint>

namespace board {

// 2^(cellCount - 2) - 1, with the power converted to 32 bits as the estimate has always done it:
// truncated, saturated to the largest value from 2^31 on, the smallest value once it is infinite,
// and the subtraction wrapping around.
std::int32_t PatternValue(std::int32_t cellCount);

}  // namespace board
