// Boards written as rows of text for the board tests, and patterns as comparable cell lists.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "board/cs_match_pattern_info.h"
#include "board/match_pattern_type.h"

namespace board_test {

// '.' is the empty value 1, '0' the value 0, 'A', 'B', ... the values 2, 3, ...; rows from Y = 0.
struct TextBoard {
  std::int32_t width = 0;
  std::int32_t height = 0;
  // Row after row: cell (x, y) is at index x + width * y, the layout the finder takes.
  std::vector<std::int32_t> cells;
};

// Rows may hold only '.', '0' and capital letters, as other characters are not checked. 'A' gives
// 2 and 'Z' gives 2 + 25 = 27.
inline std::int32_t CellValue(char c) {
  if (c == '.') return 1;
  if (c == '0') return 0;
  return 2 + (c - 'A');
}

inline TextBoard Board(std::initializer_list<std::string_view> rows) {
  TextBoard board;
  board.height = static_cast<std::int32_t>(rows.size());
  for (std::string_view row : rows) {
    // The width is that of the last row read and nothing is padded, so rows must be equally long.
    // An empty list of rows leaves a 0 x 0 board.
    board.width = static_cast<std::int32_t>(row.size());
    for (char c : row) board.cells.push_back(CellValue(c));
  }
  return board;
}

struct Pattern {
  MatchPatternType type;
  std::int32_t element;
  std::vector<std::pair<std::int32_t, std::int32_t>> cells;
  // Cells are compared in order, so two patterns with the same cells listed differently are not
  // equal.
  friend bool operator==(const Pattern&, const Pattern&) = default;
};

// GoogleTest uses this operator to print patterns when a comparison fails.
inline std::ostream& operator<<(std::ostream& out, const Pattern& pattern) {
  out << "{type " << static_cast<int>(pattern.type) << ", element " << pattern.element << ",";
  for (const auto& [x, y] : pattern.cells) out << " (" << x << ", " << y << ")";
  return out << "}";
}

inline std::vector<Pattern> Patterns(const std::vector<CSMatchPatternInfo>& infos) {
  std::vector<Pattern> patterns;
  for (const CSMatchPatternInfo& info : infos) {
    Pattern& pattern = patterns.emplace_back();
    pattern.type = static_cast<MatchPatternType>(info.Type);
    pattern.element = info.Element;
    // Unequal list lengths show up as missing or extra cells.
    for (std::size_t i = 0; i < info.XList.size() || i < info.YList.size(); ++i) {
      // -999 is no board coordinate, so the comparison fails wherever it appears: X values 0, 1
      // with a single Y value 0 become (0, 0) and (1, -999).
      pattern.cells.emplace_back(i < info.XList.size() ? info.XList[i] : -999,
                                 i < info.YList.size() ? info.YList[i] : -999);
    }
  }
  return patterns;
}

// Prints the values as numbers, because random boards hold some, such as -7, that the letters
// cannot express.
inline std::string Describe(const TextBoard& board) {
  std::string text = std::to_string(board.width) + " x " + std::to_string(board.height) + ":";
  for (std::int32_t y = 0; y < board.height; ++y) {
    text += "\n ";
    for (std::int32_t x = 0; x < board.width; ++x) {
      text += " " + std::to_string(board.cells[static_cast<std::size_t>(x + board.width * y)]);
    }
  }
  return text;
}

}  // namespace board_test
