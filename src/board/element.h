// The element kinds a board cell holds; the finder itself compares raw values and treats only 1 as empty.
#pragma once

#include <cstdint>

enum class Element : std::int32_t {
  None = 1,
  Earth = 2,
  Water = 3,
  Fire = 4,
  Wind = 5,
};
