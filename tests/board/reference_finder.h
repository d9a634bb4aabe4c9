// The pattern finder written plainly, step by step on the board geometry types, for comparison with
// the host's finder. Slow by design, and its recursive region fill needs stack in proportion to the
// region's size.
#pragma once

#include <cstdint>
#include <vector>

#include "board/cs_match_pattern_info.h"

namespace reference {

std::vector<CSMatchPatternInfo> FindAllPatternsOnBoardCS(std::int32_t horizontalTiles,
                                                         std::int32_t verticalTiles,
                                                         const std::vector<std::int32_t>& elements);
std::int32_t EstimateBoardValueCS(std::int32_t horizontalTiles, std::int32_t verticalTiles,
                                  const std::vector<std::int32_t>& elements);

}  // namespace reference
