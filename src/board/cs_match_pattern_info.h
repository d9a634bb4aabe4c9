// One match pattern as Lua receives it: kind, element, and its cells in board order.
#pragma once

#include <cstdint>
#include <vector>

class CSMatchPatternInfo {
 public:
  // A MatchPatternType value; attached cells never change it.
  std::int32_t Type = 0;
  // The element value shared by every cell of the pattern.
  std::int32_t Element = 0;
  // Entry i of both lists is the i-th cell of the pattern in board order.
  std::vector<std::int32_t> XList;
  std::vector<std::int32_t> YList;

  friend bool operator==(const CSMatchPatternInfo&, const CSMatchPatternInfo&) = default;
};
