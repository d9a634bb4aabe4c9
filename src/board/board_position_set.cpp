/*
 * Both edits skip a cell already in the wanted state, which keeps size_ exact.
 */
#include "board/board_position_set.h"

void BoardPositionSet::Insert(BoardPosition position) {
  if (Contains(position)) return;
  // Comes before the count, so an index error leaves size_ unchanged.
  data_.Set(position, true);
  ++size_;
}

void BoardPositionSet::Remove(BoardPosition position) {
  if (!Contains(position)) return;
  data_.Set(position, false);
  --size_;
}
