// The match pattern finder Lua calls on every board change, and the board value estimate built on it.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "board/cs_match_pattern_info.h"

class CSElementPatternHelper {
 public:
  CSElementPatternHelper() = delete;

  // Cell (X, Y) is elements[X + horizontalTiles * Y]; the value 1 is an empty cell, any other value
  // an element kind. Patterns come region by region, regions in the board order of their first cell.
  // Sets BoardDefinition to the given size and leaves it set.
  // Throws std::invalid_argument for a negative size and std::out_of_range for a short element list.
  static std::vector<CSMatchPatternInfo> FindAllPatternsOnBoardCS(std::int32_t horizontalTiles,
                                                                  std::int32_t verticalTiles,
                                                                  std::span<const std::int32_t> elements);

  // The sum of 2^(n - 2) - 1 over the patterns FindAllPatternsOnBoardCS finds, n being a pattern's
  // cell count; 0 for a board without patterns. Same arguments, errors and board size effect.
  static std::int32_t EstimateBoardValueCS(std::int32_t horizontalTiles, std::int32_t verticalTiles,
                                           std::span<const std::int32_t> elements);
};
