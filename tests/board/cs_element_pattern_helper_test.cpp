/*
 * Checks the finder and the board estimate against listed boards, then their error handling and
 * limits. The listed cases run as one parameterised test, each under its own name. Both functions
 * store the given size in the static BoardDefinition, refuse negative sizes, and then require a
 * list long enough for the board. The last test covers the value of a single pattern, where large
 * cell counts leave the range of a 32-bit integer.
 */
#include "board/cs_element_pattern_helper.h"

#include <gtest/gtest.h>

#include <limits>
#include <stdexcept>
#include <vector>

#include "board/board_definition.h"
#include "board/pattern_value.h"
#include "board_text.h"
#include "pattern_cases.h"

namespace {

using board_test::Board;
using board_test::Pattern;
using board_test::Patterns;

// Carries nothing but the parameter; each listed case becomes a separate test.
class PatternCaseTest : public testing::TestWithParam<board_test::PatternCase> {};

TEST_P(PatternCaseTest, FindsThePatternsCellForCellAndRatesThem) {
  const board_test::PatternCase& c = GetParam();
  const auto& board = c.board;
  // The order of the patterns counts as well as their contents, since two vectors are compared.
  EXPECT_EQ(
      Patterns(CSElementPatternHelper::FindAllPatternsOnBoardCS(board.width, board.height, board.cells)),
      c.patterns);
  EXPECT_EQ(CSElementPatternHelper::EstimateBoardValueCS(board.width, board.height, board.cells), c.value);
}

// The case name becomes part of the test name, so GoogleTest needs it to be unique and made of
// letters and digits.
INSTANTIATE_TEST_SUITE_P(Boards, PatternCaseTest, testing::ValuesIn(board_test::PatternCases()),
                         [](const auto& info) { return info.param.name; });

TEST(CSElementPatternHelperTest, ListsHaveOneEntryPerCell) {
  // The first five cells of the top row form a line and the other three A cells attach to it, so
  // one pattern has eight cells.
  const auto board = Board({"AAAAAA", "A.....", "A....."});
  for (const CSMatchPatternInfo& info :
       CSElementPatternHelper::FindAllPatternsOnBoardCS(board.width, board.height, board.cells)) {
    EXPECT_EQ(info.XList.size(), info.YList.size());
    EXPECT_GE(info.XList.size(), 3u);
  }
}

TEST(CSElementPatternHelperTest, LeavesTheBoardSizeOfTheLastCallSet) {
  const auto board = Board({"AAAA", "AAAA"});
  CSElementPatternHelper::FindAllPatternsOnBoardCS(board.width, board.height, board.cells);
  EXPECT_EQ(BoardDefinition::HorizontalTiles(), 4);
  EXPECT_EQ(BoardDefinition::VerticalTiles(), 2);
  // The same eight entries are read as a 2 x 4 board this time, which is enough to see the stored
  // size change.
  CSElementPatternHelper::EstimateBoardValueCS(2, 4, board.cells);
  EXPECT_EQ(BoardDefinition::HorizontalTiles(), 2);
  EXPECT_EQ(BoardDefinition::VerticalTiles(), 4);
  // The size is stored before it is checked, so the refused 3 x -1 remains in BoardDefinition
  // after the exception.
  EXPECT_THROW(CSElementPatternHelper::EstimateBoardValueCS(3, -1, board.cells), std::invalid_argument);
  EXPECT_EQ(BoardDefinition::HorizontalTiles(), 3);
  EXPECT_EQ(BoardDefinition::VerticalTiles(), -1);
}

TEST(CSElementPatternHelperTest, ElementListMustCoverTheBoard) {
  // Seven entries are one too few for 4 x 2. For 3 x 2 the first six make a row of 2s and a row of
  // 3s, two lines worth 1 each, and the 9 is left over.
  const std::vector<std::int32_t> seven{2, 2, 2, 3, 3, 3, 9};
  EXPECT_THROW(CSElementPatternHelper::FindAllPatternsOnBoardCS(4, 2, seven), std::out_of_range);
  EXPECT_THROW(CSElementPatternHelper::EstimateBoardValueCS(4, 2, seven), std::out_of_range);
  // EXPECT_THROW does not show the message, so the call is repeated to read it. If it stopped
  // throwing, the checks above would already fail.
  try {
    CSElementPatternHelper::FindAllPatternsOnBoardCS(4, 2, seven);
  } catch (const std::out_of_range& error) {
    EXPECT_STREQ(
        error.what(),
        "CSElementPatternHelper.FindAllPatternsOnBoardCS: elements holds 7 entries, a 4 x 2 board needs 8");
  }
  // Entries beyond the board are ignored.
  EXPECT_EQ(CSElementPatternHelper::FindAllPatternsOnBoardCS(3, 2, seven).size(), 2u);
  EXPECT_EQ(CSElementPatternHelper::EstimateBoardValueCS(3, 2, seven), 2);
}

TEST(CSElementPatternHelperTest, NegativeSizeIsAnError) {
  const std::vector<std::int32_t> many(64, 2);
  // Each dimension has to be checked by itself: -2 x -2 has the positive product 4, and 0 x -1 has
  // the product 0.
  for (auto [columns, rows] : {std::pair{-1, 3}, {3, -1}, {-2, -2}, {0, -1}}) {
    EXPECT_THROW(CSElementPatternHelper::FindAllPatternsOnBoardCS(columns, rows, many), std::invalid_argument)
        << columns << " x " << rows;
    EXPECT_THROW(CSElementPatternHelper::EstimateBoardValueCS(columns, rows, many), std::invalid_argument)
        << columns << " x " << rows;
  }
  // The size is checked before the list: -2 x -2 "needs" 4 entries, and an empty list is still refused for
  // it.
  EXPECT_THROW(CSElementPatternHelper::FindAllPatternsOnBoardCS(-2, -2, {}), std::invalid_argument);
}

TEST(CSElementPatternHelperTest, EmptyBoardReadsNoEntry) {
  // One zero dimension is enough for the board to need 0 entries, so the empty list is long
  // enough.
  for (auto [columns, rows] : {std::pair{0, 0}, {0, 5}, {5, 0}}) {
    EXPECT_TRUE(CSElementPatternHelper::FindAllPatternsOnBoardCS(columns, rows, {}).empty());
    EXPECT_EQ(CSElementPatternHelper::EstimateBoardValueCS(columns, rows, {}), 0);
  }
}

TEST(CSElementPatternHelperTest, AnyValueButOneIsAnElement) {
  for (std::int32_t value :
       {0, -7, 6, 1000, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()}) {
    // The 1 is an empty cell and cuts off the fifth entry, so the line stays at three cells and
    // the last cell cannot attach.
    const std::vector<std::int32_t> cells{value, value, value, 1, value};
    const auto patterns = CSElementPatternHelper::FindAllPatternsOnBoardCS(5, 1, cells);
    ASSERT_EQ(patterns.size(), 1u) << value;
    EXPECT_EQ(patterns[0].Element, value);
    EXPECT_EQ(patterns[0].XList, (std::vector<std::int32_t>{0, 1, 2}));
  }
}

// A region as large as the board: the region fill must not need stack in proportion to it.
TEST(CSElementPatternHelperTest, HandlesABoardOfOneHugeRegion) {
  constexpr std::int32_t kColumns = 400;
  constexpr std::int32_t kRows = 500;
  const std::vector<std::int32_t> cells(kColumns * kRows, 4);
  const auto patterns = CSElementPatternHelper::FindAllPatternsOnBoardCS(kColumns, kRows, cells);
  // Vertical lines of five win at every column top, band after band of five rows.
  ASSERT_EQ(patterns.size(), static_cast<std::size_t>(kColumns * kRows / 5));
  // Patterns come row by row of their top cells, 400 to a band. Pattern 401 is therefore in column
  // 1 with its top at row 5.
  for (std::size_t i = 0; i < patterns.size(); ++i) {
    const auto x = static_cast<std::int32_t>(i % kColumns);
    const auto top = static_cast<std::int32_t>(i / kColumns) * 5;
    const Pattern expected{
        MatchPatternType::Line5, 4, {{x, top}, {x, top + 1}, {x, top + 2}, {x, top + 3}, {x, top + 4}}};
    ASSERT_EQ(Patterns({patterns[i]}), std::vector{expected}) << "pattern " << i;
  }
  // 500 rows split evenly into bands of five, so no cell is left to attach. The 40,000 lines are
  // worth 2^3 - 1 = 7 each.
  EXPECT_EQ(CSElementPatternHelper::EstimateBoardValueCS(kColumns, kRows, cells), kColumns * kRows / 5 * 7);
}

TEST(PatternValueTest, ConvertsThePowerAsTheEstimateAlwaysHas) {
  struct Case {
    std::int32_t cells;
    std::int32_t value;
  };
  // The value is 2^(cells - 2) - 1, so 8 cells give 64 - 1 = 63. At 33 cells the power is 2^31,
  // one more than the largest value, and is held at 2147483647 before the subtraction. 1025 cells
  // give 2^1023, still finite in a double; 1026 cells give infinity.
  const Case cases[] = {
      {3, 1},
      {4, 3},
      {8, 63},
      {32, 1073741823},
      // From 2^31 on the power saturates; once it is infinite it becomes the smallest value, and the
      // subtraction wraps that round to the largest.
      {33, 2147483646},
      {1025, 2147483646},
      {1026, 2147483647},
      {5000, 2147483647},
  };
  for (const Case& c : cases) EXPECT_EQ(board::PatternValue(c.cells), c.value) << c.cells << " cells";
}

}  // namespace
