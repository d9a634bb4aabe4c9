// An integer step on the board, with the two fixed direction tables the pattern search walks.
#pragma once

#include <array>
#include <cstdint>

class BoardVector {
 public:
  constexpr BoardVector(std::int32_t x, std::int32_t y) : x_(x), y_(y) {}

  constexpr std::int32_t X() const { return x_; }
  constexpr std::int32_t Y() const { return y_; }

  friend constexpr BoardVector operator*(BoardVector vector, std::int32_t scale) {
    return BoardVector(vector.x_ * scale, vector.y_ * scale);
  }
  friend constexpr bool operator==(BoardVector, BoardVector) = default;

  // The pattern search depends on these orders: downwards (growing Y) before rightwards.
  static const std::array<BoardVector, 2> Direction2Ways;
  static const std::array<BoardVector, 4> Direction4Ways;

 private:
  std::int32_t x_;
  std::int32_t y_;
};

inline constexpr std::array<BoardVector, 2> BoardVector::Direction2Ways{BoardVector(0, 1), BoardVector(1, 0)};
inline constexpr std::array<BoardVector, 4> BoardVector::Direction4Ways{
    BoardVector(0, 1), BoardVector(0, -1), BoardVector(1, 0), BoardVector(-1, 0)};
