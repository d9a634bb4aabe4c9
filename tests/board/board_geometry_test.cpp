/*
 * Checks the board's value types and containers: vectors, positions, the matrix and the position
 * set. They share one piece of state, the static size in BoardDefinition, so a test that depends
 * on the size sets it before it creates anything. A position reads that size whenever it is asked
 * whether it is valid, while a matrix keeps the dimensions it was created with. Several tests
 * change the size halfway through to show this difference.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "board/board_definition.h"
#include "board/board_position.h"
#include "board/board_position_set.h"
#include "board/board_vector.h"
#include "board/element.h"
#include "board/matrix.h"

namespace {

// The size is static and outlives the test that set it, so a test must not count on a value left
// by another one.
void SetBoard(std::int32_t horizontalTiles, std::int32_t verticalTiles) {
  BoardDefinition::SetHorizontalTiles(horizontalTiles);
  BoardDefinition::SetVerticalTiles(verticalTiles);
}

// Copies the cells out in the order they are yielded, so a comparison with a list checks order as
// well as membership.
std::vector<BoardPosition> Walk(const BoardPositionSet& set) {
  std::vector<BoardPosition> cells;
  for (BoardPosition cell : set.GetIterator()) cells.push_back(cell);
  return cells;
}

using P = BoardPosition;

TEST(BoardVectorTest, ScalesAndKeepsItsDirectionTablesInOrder) {
  EXPECT_EQ(BoardVector(0, 1) * 3, BoardVector(0, 3));
  EXPECT_EQ(BoardVector(-1, 2) * -2, BoardVector(2, -4));
  EXPECT_EQ(BoardVector::Direction2Ways, (std::array{BoardVector(0, 1), BoardVector(1, 0)}));
  EXPECT_EQ(BoardVector::Direction4Ways,
            (std::array{BoardVector(0, 1), BoardVector(0, -1), BoardVector(1, 0), BoardVector(-1, 0)}));
}

// Results off the 2 x 2 board are neither clamped nor wrapped: (1, 1) plus three steps down is (1,
// 4). Code that needs a cell on the board has to ask Valid itself.
TEST(BoardPositionTest, ArithmeticIgnoresTheBoard) {
  SetBoard(2, 2);
  EXPECT_EQ(P(2, 3) - BoardVector(1, 0), P(1, 3));
  EXPECT_EQ(P(0, 0) - BoardVector(1, 1), P(-1, -1));
  EXPECT_EQ(P(1, 1) + BoardVector(0, 1) * 3, P(1, 4));
  EXPECT_NE(P(1, 2), P(2, 1));
}

TEST(BoardPositionTest, ValidReadsTheBoardSizeAtEachCall) {
  SetBoard(3, 2);
  struct Case {
    P position;
    bool valid;
  };
  // On a 3 x 2 board X runs from 0 to 2 and Y from 0 to 1. The four invalid cases each lie one
  // step beyond a different edge.
  const Case cases[] = {{P(0, 0), true},   {P(2, 1), true},  {P(-1, 0), false},
                        {P(0, -1), false}, {P(3, 0), false}, {P(0, 2), false}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.position.Valid(), c.valid) << c.position.X() << ", " << c.position.Y();
  }
  // (3, 0) was refused at width 3 and passes at width 4.
  SetBoard(4, 2);
  EXPECT_TRUE(P(3, 0).Valid());
  // With either dimension zero even (0, 0) is invalid, so a walk from Begin ends before its first
  // cell.
  SetBoard(0, 2);
  EXPECT_FALSE(P(0, 0).Valid());
  SetBoard(2, 0);
  EXPECT_FALSE(P(0, 0).Valid());
}

TEST(BoardPositionTest, IncrementWalksRowByRowAndEndsOffTheBoard) {
  SetBoard(3, 2);
  std::vector<P> walked;
  for (P p = P::Begin(); p.Valid(); ++p) walked.push_back(p);
  EXPECT_EQ(walked, (std::vector{P(0, 0), P(1, 0), P(2, 0), P(0, 1), P(1, 1), P(2, 1)}));

  // Leaving the last column resets X to 0 and adds one to Y. From the last cell this gives (0, 2),
  // a row below the board, and that is what ends a loop on Valid.
  P last(2, 1);
  EXPECT_EQ(++last, P(0, 2));
  EXPECT_FALSE(last.Valid());
  P mid(2, 0);
  EXPECT_EQ(mid++, P(2, 0));
  EXPECT_EQ(mid, P(0, 1));
}

TEST(MatrixTest, StartsAtZeroAndReadsZeroOffTheBoard) {
  SetBoard(3, 2);
  Matrix<bool> flags;
  Matrix<Element> elements;
  EXPECT_FALSE(flags.Get(P(1, 1)));
  EXPECT_EQ(elements.Get(P(1, 1)), Element{0});

  flags.Set(P(2, 1), true);
  elements.Set(P(2, 1), Element::Fire);
  EXPECT_TRUE(flags.Get(P(2, 1)));
  EXPECT_EQ(elements.Get(P(2, 1)), Element::Fire);
  // Only reading is lenient off the board; the next test shows that writing there throws.
  for (P off : {P(-1, 0), P(0, -1), P(3, 0), P(0, 2)}) {
    EXPECT_FALSE(flags.Get(off));
    EXPECT_EQ(elements.Get(off), Element{0});
  }
}

TEST(MatrixTest, SetOutsideItsOwnDimensionsIsAnIndexError) {
  SetBoard(3, 2);
  Matrix<bool> grid;
  EXPECT_THROW(grid.Set(P(3, 0), true), std::out_of_range);
  EXPECT_THROW(grid.Set(P(0, -1), true), std::out_of_range);
  // The grid keeps the size it was made with, whatever the board says later.
  SetBoard(5, 5);
  EXPECT_THROW(grid.Set(P(3, 0), true), std::out_of_range);
  // (3, 0) is now a valid board position but lies outside the three columns of the grid, so the
  // read throws instead of giving zero.
  EXPECT_THROW(grid.Get(P(3, 0)), std::out_of_range);

  // A board without columns gives an empty matrix and no error. Its reads still give zero, since
  // (0, 0) is off such a board.
  SetBoard(0, 4);
  Matrix<bool> empty;
  EXPECT_FALSE(empty.Get(P(0, 0)));
  EXPECT_THROW(empty.Set(P(0, 0), true), std::out_of_range);
}

TEST(MatrixTest, NegativeBoardSizeFailsOnCreation) {
  SetBoard(-1, 3);
  EXPECT_THROW(Matrix<bool>(), std::invalid_argument);
  SetBoard(3, -1);
  EXPECT_THROW(Matrix<Element>(), std::invalid_argument);
}

TEST(BoardPositionSetTest, CountsMembersOnce) {
  SetBoard(3, 2);
  BoardPositionSet set;
  set.Insert(P(1, 1));
  set.Insert(P(1, 1));
  EXPECT_EQ(set.Size(), 1);
  // Removing a cell that is not a member changes nothing, on the board or off it, whereas Insert
  // throws for a cell off the board.
  set.Remove(P(0, 0));
  set.Remove(P(-1, 5));
  EXPECT_EQ(set.Size(), 1);
  EXPECT_TRUE(set.Contains(P(1, 1)));
  EXPECT_FALSE(set.Contains(P(4, 1)));
  set.Remove(P(1, 1));
  EXPECT_EQ(set.Size(), 0);
  EXPECT_FALSE(set.Contains(P(1, 1)));
}

TEST(BoardPositionSetTest, InsertOffTheBoardFailsAndAddsNothing) {
  SetBoard(3, 2);
  BoardPositionSet set;
  EXPECT_THROW(set.Insert(P(3, 0)), std::out_of_range);
  EXPECT_THROW(set.Insert(P(0, -1)), std::out_of_range);
  // The failed inserts must leave the count alone too, not just the cells.
  EXPECT_EQ(set.Size(), 0);
  EXPECT_TRUE(Walk(set).empty());
}

TEST(BoardPositionSetTest, WalksMembersInBoardOrder) {
  SetBoard(3, 2);
  BoardPositionSet set;
  for (P p : {P(2, 1), P(0, 1), P(1, 0), P(0, 0), P(2, 0), P(1, 1)}) set.Insert(p);
  EXPECT_EQ(Walk(set), (std::vector{P(0, 0), P(1, 0), P(2, 0), P(0, 1), P(1, 1), P(2, 1)}));

  SetBoard(0, 0);
  BoardPositionSet none;
  EXPECT_TRUE(Walk(none).empty());
}

TEST(BoardPositionSetTest, WalkTestsMembershipAtEachStep) {
  SetBoard(3, 3);
  BoardPositionSet set;
  for (P p : {P(0, 0), P(2, 0), P(1, 1), P(2, 2)}) set.Insert(p);

  // Removing what was yielded disturbs nothing; cells inserted ahead are visited, behind are not.
  std::vector<P> walked;
  // (0, 0) goes first. At (2, 0) the walk gains (0, 2), which lies ahead and is met after (1, 1),
  // and (1, 0), which lies behind and is therefore the one member left at the end.
  for (P p : set.GetIterator()) {
    walked.push_back(p);
    set.Remove(p);
    if (p == P(2, 0)) {
      set.Insert(P(0, 2));
      set.Insert(P(1, 0));
    }
  }
  EXPECT_EQ(walked, (std::vector{P(0, 0), P(2, 0), P(1, 1), P(0, 2), P(2, 2)}));
  EXPECT_EQ(set.Size(), 1);
  EXPECT_TRUE(set.Contains(P(1, 0)));
}

TEST(BoardPositionSetTest, EachWalkStartsAfresh) {
  SetBoard(2, 2);
  BoardPositionSet set;
  set.Insert(P(1, 0));
  set.Insert(P(0, 1));
  // Each begin() starts at the first member again, so advancing one iterator does not move the
  // next.
  const auto walk = set.GetIterator();
  auto first = walk.begin();
  ++first;
  EXPECT_EQ(*first, P(0, 1));
  EXPECT_EQ(*walk.begin(), P(1, 0));
}

}  // namespace
