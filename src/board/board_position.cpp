/*
 * Tests and advances cells against the board size in force at each call.
 */
#include "board/board_position.h"

#include "board/board_definition.h"

bool BoardPosition::Valid() const {
  return x_ >= 0 && x_ < BoardDefinition::HorizontalTiles() && y_ >= 0 &&
         y_ < BoardDefinition::VerticalTiles();
}

BoardPosition& BoardPosition::operator++() {
  ++x_;
  // Only an exact hit on the width wraps: with 8 columns, (7, 2) becomes (0, 3).
  if (x_ == BoardDefinition::HorizontalTiles()) {
    x_ = 0;
    ++y_;
  }
  return *this;
}

BoardPosition BoardPosition::operator++(int) {
  BoardPosition before = *this;
  ++*this;
  return before;
}
