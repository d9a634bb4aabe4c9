// A cell of the board, and the row-by-row board order (X fastest) that every scan follows.
#pragma once

#include <cstdint>

#include "board/board_vector.h"

class BoardPosition {
 public:
  constexpr BoardPosition(std::int32_t x, std::int32_t y) : x_(x), y_(y) {}

  constexpr std::int32_t X() const { return x_; }
  constexpr std::int32_t Y() const { return y_; }

  static constexpr BoardPosition Begin() { return BoardPosition(0, 0); }

  // On the board as BoardDefinition gives it at the time of the call.
  bool Valid() const;

  // The next cell in board order; the last cell steps to (0, VerticalTiles), which is not valid.
  BoardPosition& operator++();
  BoardPosition operator++(int);

  // No validity test: results may lie off the board.
  friend constexpr BoardPosition operator+(BoardPosition position, BoardVector vector) {
    return BoardPosition(position.x_ + vector.X(), position.y_ + vector.Y());
  }
  friend constexpr BoardPosition operator-(BoardPosition position, BoardVector vector) {
    return BoardPosition(position.x_ - vector.X(), position.y_ - vector.Y());
  }
  friend constexpr bool operator==(BoardPosition, BoardPosition) = default;

 private:
  std::int32_t x_;
  std::int32_t y_;
};
