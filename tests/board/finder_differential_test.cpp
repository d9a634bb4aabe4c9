// The host's finder against the plain reference finder, board by board.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <stdexcept>
#include <vector>

#include "board/board_definition.h"
#include "board/cs_element_pattern_helper.h"
#include "board_text.h"
#include "pattern_cases.h"
#include "reference_finder.h"

namespace {

using board_test::Describe;
using board_test::Patterns;
using board_test::TextBoard;

// Element values drawn from: the enumeration, 0, and values outside it. 1 (empty) is added separately.
constexpr std::int32_t kValuePool[] = {2, 3, 0, 4, 5, -7, 42, 6};

// Limits for random boards: each side is drawn from 0 to maxSize. The kinds must stay between 1
// and the 8 entries of kValuePool, because otherwise a range drawn from below can be empty.
struct Shape {
  std::int32_t maxSize;
  std::int32_t minKinds, maxKinds;
  // Out of 100 cells, about this many are empty.
  std::int32_t emptyPercent;
};

TextBoard RandomBoard(std::mt19937& random, const Shape& shape) {
  // Both ends are included: pick(1, 100) takes a remainder from 0 to 99 and adds 1. The range must
  // not be empty, or the divisor is zero. The standard fixes the numbers of mt19937 but not those
  // of its distributions, so plain remainders give the same boards on every standard library.
  const auto pick = [&](std::int32_t low, std::int32_t high) {
    return low + static_cast<std::int32_t>(random() % static_cast<std::uint32_t>(high - low + 1));
  };
  TextBoard board;
  // The order of the draws is part of what a seed means. An added or moved draw changes this board
  // and those after it in the run.
  board.width = pick(0, shape.maxSize);
  board.height = pick(0, shape.maxSize);
  const std::int32_t kinds = pick(shape.minKinds, shape.maxKinds);
  // The kinds are neighbours in the pool. With 3 kinds the first index is 0 to 5, so the last one
  // used is at most 7.
  const std::int32_t firstKind = pick(0, static_cast<std::int32_t>(std::size(kValuePool)) - kinds);
  for (std::int32_t i = 0; i < board.width * board.height; ++i) {
    board.cells.push_back(pick(1, 100) <= shape.emptyPercent ? 1
                                                             : kValuePool[firstKind + pick(0, kinds - 1)]);
  }
  return board;
}

// Compares the patterns first and the estimate second. A failed ASSERT leaves only this function,
// so a caller that wants to stop must look at HasFatalFailure itself.
void ExpectSameResults(const TextBoard& board) {
  const auto expected = Patterns(reference::FindAllPatternsOnBoardCS(board.width, board.height, board.cells));
  const auto actual =
      Patterns(CSElementPatternHelper::FindAllPatternsOnBoardCS(board.width, board.height, board.cells));
  ASSERT_EQ(actual, expected) << Describe(board);
  ASSERT_EQ(CSElementPatternHelper::EstimateBoardValueCS(board.width, board.height, board.cells),
            reference::EstimateBoardValueCS(board.width, board.height, board.cells))
      << Describe(board);
}

TEST(FinderDifferentialTest, AgreesOnRandomBoards) {
  struct Run {
    const char* name;
    std::uint32_t seed;
    std::int32_t boards;
    Shape shape;
  };
  const Run runs[] = {
      // Sizes 0 to 16 each way, 1 to 6 kinds, with and without empty cells.
      {"mixed", 1, 3000, {16, 1, 6, 10}},
      {"no empties", 2, 1000, {16, 1, 6, 0}},
      {"many empties", 3, 1000, {16, 1, 6, 40}},
      // Few kinds make large regions, where the priorities, the cross's triples and the attachment
      // claims all come into play.
      {"one kind with holes", 4, 1500, {16, 1, 1, 25}},
      {"two kinds", 5, 1500, {16, 2, 2, 5}},
      {"small dense boards", 6, 3000, {6, 1, 2, 15}},
  };
  for (const Run& run : runs) {
    SCOPED_TRACE(run.name);
    // Each run has its own generator, so changing the number of boards in one run leaves the
    // boards of the others as they were.
    std::mt19937 random(run.seed);
    for (std::int32_t i = 0; i < run.boards; ++i) {
      ExpectSameResults(RandomBoard(random, run.shape));
      // Stops at the first differing board, which keeps the output to one description.
      if (HasFatalFailure()) return;
    }
  }
}

TEST(FinderDifferentialTest, AgreesOnEveryListedCase) {
  // The reference is also held to the written patterns here. Agreement on these boards therefore
  // cannot come from both finders making the same mistake.
  for (const board_test::PatternCase& c : board_test::PatternCases()) {
    SCOPED_TRACE(c.name);
    ExpectSameResults(c.board);
    EXPECT_EQ(Patterns(reference::FindAllPatternsOnBoardCS(c.board.width, c.board.height, c.board.cells)),
              c.patterns);
  }
}

TEST(FinderDifferentialTest, AgreesOnFilledBoards) {
  for (std::int32_t width = 0; width <= 16; ++width) {
    for (std::int32_t height = 0; height <= 16; ++height) {
      // One value fills the board, so the whole board is a single region and the result depends on
      // the search order alone. Sizes with a zero side have no cells.
      TextBoard board{width, height, std::vector<std::int32_t>(static_cast<std::size_t>(width * height), 5)};
      ExpectSameResults(board);
      if (HasFatalFailure()) return;
    }
  }
}

TEST(FinderDifferentialTest, FailsAndSetsTheBoardSizeAlike) {
  // Eleven entries are one short of the twelve a 4 x 3 board needs. With -4 columns the size is
  // refused instead, so the exception type differs.
  const std::vector<std::int32_t> short_list(11, 2);
  EXPECT_THROW(reference::FindAllPatternsOnBoardCS(4, 3, short_list), std::out_of_range);
  EXPECT_THROW(CSElementPatternHelper::FindAllPatternsOnBoardCS(4, 3, short_list), std::out_of_range);
  EXPECT_THROW(reference::EstimateBoardValueCS(-4, 3, short_list), std::invalid_argument);
  EXPECT_THROW(CSElementPatternHelper::EstimateBoardValueCS(-4, 3, short_list), std::invalid_argument);
  // The stored size is the refused one: a failed call does not restore the previous size.
  EXPECT_EQ(BoardDefinition::HorizontalTiles(), -4);
  EXPECT_EQ(BoardDefinition::VerticalTiles(), 3);
}

}  // namespace
