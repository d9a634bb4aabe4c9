// The pattern kinds the finder reports; a line's value is its length.
#pragma once

#include <cstdint>

enum class MatchPatternType : std::int32_t {
  Line3 = 3,
  Line4 = 4,
  Line5 = 5,
  Cross = 6,
  Square = 7,
};
