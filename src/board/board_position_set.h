// A set of board cells on a grid of truth values, walked lazily in board order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "board/board_position.h"
#include "board/matrix.h"

class BoardPositionSet {
 public:
  class Walk;

  BoardPositionSet() = default;

  std::int32_t Size() const { return size_; }

  // False for any position off the board.
  bool Contains(BoardPosition position) const { return data_.Get(position); }
  // The position must lie on the grid; a new member off it is an index error and changes nothing.
  void Insert(BoardPosition position);
  void Remove(BoardPosition position);

  // Members in board order. Membership is tested at each step, so members removed behind the walk
  // do not disturb it and members inserted ahead of it are still visited.
  Walk GetIterator() const;

 private:
  Matrix<bool> data_;
  std::int32_t size_ = 0;
};

class BoardPositionSet::Walk {
 public:
  struct End {};

  class Iterator {
   public:
    using value_type = BoardPosition;
    using difference_type = std::ptrdiff_t;

    Iterator() = default;
    explicit Iterator(const BoardPositionSet* set) : set_(set) { SeekMember(); }

    BoardPosition operator*() const { return current_; }
    Iterator& operator++() {
      ++current_;
      SeekMember();
      return *this;
    }
    void operator++(int) { ++*this; }
    friend bool operator==(const Iterator& iterator, End) { return !iterator.current_.Valid(); }

   private:
    void SeekMember() {
      while (current_.Valid() && !set_->Contains(current_)) ++current_;
    }

    const BoardPositionSet* set_ = nullptr;
    BoardPosition current_ = BoardPosition::Begin();
  };

  explicit Walk(const BoardPositionSet* set) : set_(set) {}

  // Every call starts a fresh walk from (0, 0).
  Iterator begin() const { return Iterator(set_); }
  End end() const { return {}; }

 private:
  const BoardPositionSet* set_;
};

inline BoardPositionSet::Walk BoardPositionSet::GetIterator() const {
  return Walk(this);
}
