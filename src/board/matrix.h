// A grid with one value per cell, sized from BoardDefinition when it is created.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "board/board_definition.h"
#include "board/board_position.h"

// The size is fixed at construction: a later change to BoardDefinition leaves an existing grid as
// it is. Cells lie row by row, so in a grid 8 wide position (3, 2) is entry 2 * 8 + 3 = 19.
template <class T>
class Matrix {
 public:
  Matrix() : width_(BoardDefinition::HorizontalTiles()), height_(BoardDefinition::VerticalTiles()) {
    // Must come before the casts below, which would turn a negative size into a huge unsigned one.
    if (width_ < 0 || height_ < 0) {
      throw std::invalid_argument("Matrix: board size " + std::to_string(width_) + " x " +
                                  std::to_string(height_) + " is negative");
    }
    data_.assign(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), Cell{});
  }

  std::int32_t Width() const { return width_; }
  std::int32_t Height() const { return height_; }

  // Off the board reads as the zero value.
  T Get(BoardPosition position) const {
    // Valid() is the position's own test, while IndexOf compares with this grid's size. A position
    // that passes the first but not the second throws instead of reading as zero.
    if (!position.Valid()) return T{};
    return static_cast<T>(data_[IndexOf(position, "Get")]);
  }

  // Unlike Get, a write has no off-board fallback: a position outside the grid throws.
  void Set(BoardPosition position, T value) { data_[IndexOf(position, "Set")] = static_cast<Cell>(value); }

 private:
  // Plain bytes for truth values: std::vector<bool> would make every access a bit operation.
  using Cell = std::conditional_t<std::is_same_v<T, bool>, std::uint8_t, T>;

  std::size_t IndexOf(BoardPosition position, const char* operation) const {
    if (position.X() < 0 || position.X() >= width_ || position.Y() < 0 || position.Y() >= height_) {
      throw std::out_of_range(std::string("Matrix.") + operation + ": position (" +
                              std::to_string(position.X()) + ", " + std::to_string(position.Y()) +
                              ") is outside the " + std::to_string(width_) + " x " + std::to_string(height_) +
                              " grid");
    }
    return static_cast<std::size_t>(position.Y()) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(position.X());
  }

  std::int32_t width_;
  std::int32_t height_;
  std::vector<Cell> data_;
};
