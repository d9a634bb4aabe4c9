// Boards with the patterns and value the finder must give for them, shared by the finder tests.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "board_text.h"

namespace board_test {

// One board and its full expected result. Patterns are listed in the order the finder returns
// them, with cells row by row, because the tests compare both orders. The value is the sum of
// 2^(cells - 2) - 1 over the patterns, so six cells in one pattern make 15.
struct PatternCase {
  std::string name;
  TextBoard board;
  std::vector<Pattern> patterns;
  std::int32_t value;
};

// Test listings show the case's name, not the bytes of the record.
inline void PrintTo(const PatternCase& c, std::ostream* out) {
  *out << c.name;
}

inline std::vector<PatternCase> PatternCases() {
  using enum MatchPatternType;
  // These must equal what CellValue gives for the letters 'A' and 'B', or the expected elements
  // would not match the boards.
  constexpr std::int32_t A = 2;
  constexpr std::int32_t B = 3;
  // Two cases depend on the attachment step. In LeftoverCellJoinsThroughALeftoverNeighbour the
  // column takes five cells, and (0, 2) joins through (1, 2), itself a leftover, and (2, 2). That
  // makes seven cells, worth 31. In EarlierPatternHasFirstClaimOnALeftover the cell (3, 0) would
  // fit the square through (3, 1) and (3, 2), but the cross was found earlier and takes it through
  // (2, 0) and (1, 0). The values are then 15 and 3, together 18.
  return {
      {"LineOfFive", Board({"AAAAA"}), {{Line5, A, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}}}}, 7},
      {"LineOfSixAttachesItsEnd",
       Board({"AAAAAA"}),
       {{Line5, A, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {5, 0}}}},
       15},
      {"VerticalLineBeatsHorizontalAtOneCell",
       Board({"AAAAA", "A....", "A....", "A....", "A...."}),
       {{Line5, A, {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {0, 4}}}, {Line4, A, {{1, 0}, {2, 0}, {3, 0}, {4, 0}}}},
       10},
      {"FullThreeByThreeIsAnLCrossThenASquare",
       Board({"AAA", "AAA", "AAA"}),
       {{Cross, A, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {0, 2}}}, {Square, A, {{1, 1}, {2, 1}, {1, 2}, {2, 2}}}},
       10},
      {"PlusIsACross",
       Board({".A.", "AAA", ".A."}),
       {{Cross, A, {{1, 0}, {0, 1}, {1, 1}, {2, 1}, {1, 2}}}},
       7},
      {"TIsACross", Board({"AAA", ".A.", ".A."}), {{Cross, A, {{0, 0}, {1, 0}, {2, 0}, {1, 1}, {1, 2}}}}, 7},
      {"CrossBeatsLineOfFour",
       Board({"AAAA", "A...", "A..."}),
       {{Cross, A, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {0, 2}}}},
       15},
      {"LineOfFourLeavesALoneCell",
       Board({"AAAA", ".A.."}),
       {{Line4, A, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}}},
       3},
      {"LinesOfFourBeatSquares",
       Board({"AAAA", "AAAA"}),
       {{Line4, A, {{0, 0}, {1, 0}, {2, 0}, {3, 0}}}, {Line4, A, {{0, 1}, {1, 1}, {2, 1}, {3, 1}}}},
       6},
      {"SquareBeatsLineOfThreeAndAttaches",
       Board({"AAA", "AA."}),
       {{Square, A, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}}}},
       7},
      {"LeftoverCellJoinsThroughALeftoverNeighbour",
       Board({"..A", "..A", "AAA", "..A", "..A"}),
       {{Line5, A, {{2, 0}, {2, 1}, {0, 2}, {1, 2}, {2, 2}, {2, 3}, {2, 4}}}},
       31},
      {"RingEndsAsOneCross",
       Board({"AAA", "A.A", "AAA"}),
       {{Cross, A, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}}}},
       63},
      {"EarlierPatternHasFirstClaimOnALeftover",
       Board({"AAAA", "A.AA", "A.AA"}),
       {{Cross, A, {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {0, 1}, {0, 2}}},
        {Square, A, {{2, 1}, {3, 1}, {2, 2}, {3, 2}}}},
       18},
      {"TwoCellsAndAnLGiveNothing", Board({"AA.A", "..AA"}), {}, 0},
      {"OtherElementNeverJoinsAndRegionsComeInOrderOfFirstCell",
       Board({"ABBB", "AAA."}),
       {{Line3, A, {{0, 1}, {1, 1}, {2, 1}}}, {Line3, B, {{1, 0}, {2, 0}, {3, 0}}}},
       2},
      {"ZeroAndUnknownValuesAreElements",
       Board({"000.Z", "...ZZ", "....Z"}),
       {{Line3, 0, {{0, 0}, {1, 0}, {2, 0}}}, {Line3, CellValue('Z'), {{4, 0}, {4, 1}, {4, 2}}}},
       2},
      {"EmptyCellsNeverMatch", Board({"...", "..."}), {}, 0},
  };
}

}  // namespace board_test
