/*
 * Finds the match patterns on a board in a direct way, to serve as the yardstick in the finder
 * tests. A call stores the board size, copies the element list into a matrix and splits the board
 * into regions of equal neighbouring values. Each region gives up patterns one at a time in a
 * fixed priority, and leftover cells then attach to the patterns found. The estimate runs the same
 * search and adds up a value per pattern. The size has to be set first, because positions and
 * matrices read it from the static BoardDefinition.
 */
#include "reference_finder.h"

#include <array>
#include <cmath>
#include <limits>
#include <optional>
#include <utility>

#include "board/board_definition.h"
#include "board/board_position.h"
#include "board/board_position_set.h"
#include "board/board_vector.h"
#include "board/element.h"
#include "board/match_pattern_type.h"
#include "board/matrix.h"

namespace reference {
namespace {

struct MatchPatternInfo {
  MatchPatternType Type;
  // The shape checks leave this empty, as they see only a set of cells; the board scan fills it
  // in. The type is written with :: because the member has the same name.
  std::optional<::Element> Element;
  BoardPositionSet PositionSet;
};

// Only the value 1 is empty. Zero and values outside the enumeration count as elements.
bool IsEmpty(::Element element) {
  return static_cast<std::int32_t>(element) == 1;
}

Matrix<::Element> _GetElementMap(const std::vector<std::int32_t>& elements) {
  // A negative size throws std::invalid_argument here, before an element is read.
  Matrix<::Element> map;
  for (BoardPosition position = BoardPosition::Begin(); position.Valid(); ++position) {
    // On a board 4 wide, (1, 2) reads entry 1 + 4 * 2 = 9. A list that is too short makes at()
    // throw std::out_of_range, while entries beyond the board are not read.
    const auto index =
        static_cast<std::size_t>(position.X() + BoardDefinition::HorizontalTiles() * position.Y());
    map.Set(position, static_cast<::Element>(elements.at(index)));
  }
  return map;
}

// Collects the cells connected to position that hold the same value. The position must be on the
// board and not yet visited. The recursion can go as deep as the region has cells, which is 256
// for a filled 16 x 16 board.
void _FindElementRegion(const Matrix<::Element>& elementMap, BoardPosition position,
                        Matrix<bool>& visitedFlags, BoardPositionSet& elementRegion) {
  // Marking comes before the recursion, since otherwise two neighbours would call each other
  // without end.
  visitedFlags.Set(position, true);
  if (IsEmpty(elementMap.Get(position))) return;
  elementRegion.Insert(position);
  for (BoardVector direction : BoardVector::Direction4Ways) {
    const BoardPosition next = position + direction;
    // Valid is needed although reading off the board does not throw: the map gives 0 there, which
    // would match a region of zeros and lead the fill off the board.
    if (next.Valid() && !visitedFlags.Get(next) && elementMap.Get(next) == elementMap.Get(position)) {
      _FindElementRegion(elementMap, next, visitedFlags, elementRegion);
    }
  }
}

// Treats position, a member of the region, as the top or left end of a line. Down is tried before
// right, so a vertical line wins when both fit at the same cell.
std::optional<MatchPatternInfo> _CheckLinePatternOnOnePoint(const BoardPositionSet& elementRegion,
                                                            std::int32_t length, BoardPosition position) {
  for (BoardVector direction : BoardVector::Direction2Ways) {
    BoardPositionSet line;
    line.Insert(position);
    std::int32_t k = 1;
    while (true) {
      // Testing the length before each extension stops the line at exactly that many cells. A run
      // of six gives a line of five, and the sixth cell stays in the region.
      if (line.Size() == length) {
        const MatchPatternType type = length == 5   ? MatchPatternType::Line5
                                      : length == 4 ? MatchPatternType::Line4
                                                    : MatchPatternType::Line3;
        return MatchPatternInfo{type, std::nullopt, std::move(line)};
      }
      const BoardPosition next = position + direction * k;
      if (!next.Valid() || !elementRegion.Contains(next)) break;
      line.Insert(next);
      ++k;
    }
  }
  return std::nullopt;
}

std::optional<MatchPatternInfo> _CheckLinePattern(const BoardPositionSet& elementRegion,
                                                  std::int32_t length) {
  // The first cell in row order from which a line fits decides, with both directions tried there
  // before the next cell.
  for (BoardPosition position : elementRegion.GetIterator()) {
    if (auto found = _CheckLinePatternOnOnePoint(elementRegion, length, position)) return found;
  }
  return std::nullopt;
}

// Looks for a horizontal and a vertical run of three that both contain position. The position may
// be at an end or in the middle of either run, so L, T and plus shapes all count as crosses.
std::optional<MatchPatternInfo> _CheckCrossPatternOnOnePoint(const BoardPositionSet& elementRegion,
                                                             BoardPosition position) {
  const auto fits = [&](const std::array<BoardPosition, 3>& triple) {
    for (BoardPosition cell : triple) {
      if (!elementRegion.Contains(cell)) return false;
    }
    return true;
  };
  std::optional<std::array<BoardPosition, 3>> horizontal;
  // The triple starts with position at its right end and shifts right until it fits. At (0, 0) the
  // first two tries need X = -1, which the set does not contain, and the third takes X from 0 to
  // 2.
  for (std::int32_t a = 0; a <= 2 && !horizontal; ++a) {
    const std::array<BoardPosition, 3> triple{BoardPosition(position.X() + a, position.Y()),
                                              BoardPosition(position.X() + a - 1, position.Y()),
                                              BoardPosition(position.X() + a - 2, position.Y())};
    if (fits(triple)) horizontal = triple;
  }
  if (!horizontal) return std::nullopt;
  std::optional<std::array<BoardPosition, 3>> vertical;
  for (std::int32_t b = 0; b <= 2 && !vertical; ++b) {
    const std::array<BoardPosition, 3> triple{BoardPosition(position.X(), position.Y() + b),
                                              BoardPosition(position.X(), position.Y() + b - 1),
                                              BoardPosition(position.X(), position.Y() + b - 2)};
    if (fits(triple)) vertical = triple;
  }
  if (!vertical) return std::nullopt;
  // Both triples contain position and a set counts it once, so a cross has 3 + 3 - 1 = 5 cells.
  // Longer arms stay in the region.
  BoardPositionSet cross;
  for (BoardPosition cell : *horizontal) cross.Insert(cell);
  for (BoardPosition cell : *vertical) cross.Insert(cell);
  return MatchPatternInfo{MatchPatternType::Cross, std::nullopt, std::move(cross)};
}

std::optional<MatchPatternInfo> _CheckCrossPattern(const BoardPositionSet& elementRegion) {
  for (BoardPosition position : elementRegion.GetIterator()) {
    if (auto found = _CheckCrossPatternOnOnePoint(elementRegion, position)) return found;
  }
  return std::nullopt;
}

std::optional<MatchPatternInfo> _CheckSquarePatternOnOnePoint(const BoardPositionSet& elementRegion,
                                                              BoardPosition position) {
  // Here position is the corner with the smallest X and Y.
  const std::array<BoardPosition, 4> corners{position, position + BoardVector(1, 0),
                                             position + BoardVector(0, 1), position + BoardVector(1, 1)};
  // All corners are checked before any is inserted, because Insert throws for a cell off the board
  // while Contains gives false.
  for (BoardPosition corner : corners) {
    if (!elementRegion.Contains(corner)) return std::nullopt;
  }
  BoardPositionSet square;
  for (BoardPosition corner : corners) square.Insert(corner);
  return MatchPatternInfo{MatchPatternType::Square, std::nullopt, std::move(square)};
}

std::optional<MatchPatternInfo> _CheckSquarePattern(const BoardPositionSet& elementRegion) {
  for (BoardPosition position : elementRegion.GetIterator()) {
    if (auto found = _CheckSquarePatternOnOnePoint(elementRegion, position)) return found;
  }
  return std::nullopt;
}

// The order of these checks is the priority, and each check covers the whole region before the
// next begins. A row of four with two more cells below its first one is therefore a cross and not
// a line of four. The search for three comes last because longer lines contain it.
std::optional<MatchPatternInfo> _FindOnePattern(const BoardPositionSet& elementRegion) {
  if (auto found = _CheckLinePattern(elementRegion, 5)) return found;
  if (auto found = _CheckCrossPattern(elementRegion)) return found;
  if (auto found = _CheckLinePattern(elementRegion, 4)) return found;
  if (auto found = _CheckSquarePattern(elementRegion)) return found;
  return _CheckLinePattern(elementRegion, 3);
}

// Moves leftover cells from region into positionSet when they complete a line of three or a 2 x 2
// square. The other cells of that shape may belong to the pattern or be leftovers themselves.
void _TryAttachPositions(BoardPositionSet& positionSet, BoardPositionSet& region) {
  const auto available = [&](BoardPosition cell) {
    return positionSet.Contains(cell) || region.Contains(cell);
  };
  // The other three cells of each 2 x 2 square that contains the cell, one row for each corner the
  // cell can occupy.
  const std::array<std::array<BoardVector, 3>, 4> squares{{
      {BoardVector(1, 0), BoardVector(1, 1), BoardVector(0, 1)},
      {BoardVector(0, 1), BoardVector(-1, 1), BoardVector(-1, 0)},
      {BoardVector(-1, 0), BoardVector(-1, -1), BoardVector(0, -1)},
      {BoardVector(0, -1), BoardVector(1, -1), BoardVector(1, 0)},
  }};
  // One pass is enough: an attached cell moves from one set to the other, so what counts as
  // available stays the same throughout. Removing the cell just yielded does not disturb the walk.
  for (BoardPosition cell : region.GetIterator()) {
    bool attach = false;
    // Here the cell is at the end of a line of three; the loop after this one covers the cell in
    // the middle.
    for (BoardVector d : BoardVector::Direction4Ways) {
      if (!attach && available(cell + d) && available(cell + d * 2)) attach = true;
    }
    for (BoardVector d : BoardVector::Direction2Ways) {
      if (!attach && available(cell + d) && available(cell - d)) attach = true;
    }
    for (const auto& corners : squares) {
      if (!attach && available(cell + corners[0]) && available(cell + corners[1]) &&
          available(cell + corners[2])) {
        attach = true;
      }
    }
    if (attach) {
      positionSet.Insert(cell);
      region.Remove(cell);
    }
  }
}

std::vector<MatchPatternInfo> _FindAllMatchPatternsInRegion(BoardPositionSet& region) {
  std::vector<MatchPatternInfo> patterns;
  while (auto found = _FindOnePattern(region)) {
    // Taking the cells out keeps patterns from overlapping. It also ends the loop, as each round
    // removes at least three cells.
    for (BoardPosition cell : found->PositionSet.GetIterator()) region.Remove(cell);
    patterns.push_back(std::move(*found));
  }
  // Attachment waits until no pattern is left in the region. Leftovers alone then form no line of
  // three or square, so a shape that lets a cell attach includes a cell of the pattern itself.
  // Earlier patterns choose first.
  for (MatchPatternInfo& pattern : patterns) _TryAttachPositions(pattern.PositionSet, region);
  return patterns;
}

std::vector<MatchPatternInfo> _FindAllPatternsOnBoardCS(const Matrix<::Element>& elementMap) {
  std::vector<MatchPatternInfo> result;
  Matrix<bool> visitedFlags;
  // The scan goes row by row, so regions appear in the order of their first cell, whatever their
  // size.
  for (BoardPosition position = BoardPosition::Begin(); position.Valid(); ++position) {
    if (visitedFlags.Get(position)) continue;
    const ::Element element = elementMap.Get(position);
    if (IsEmpty(element)) continue;
    BoardPositionSet region;
    _FindElementRegion(elementMap, position, visitedFlags, region);
    // The smallest pattern has three cells, so smaller regions are skipped.
    if (region.Size() < 3) continue;
    for (MatchPatternInfo& pattern : _FindAllMatchPatternsInRegion(region)) {
      pattern.Element = element;
      result.push_back(std::move(pattern));
    }
  }
  return result;
}

void SetBoardSize(std::int32_t horizontalTiles, std::int32_t verticalTiles) {
  BoardDefinition::SetHorizontalTiles(horizontalTiles);
  BoardDefinition::SetVerticalTiles(verticalTiles);
}

}  // namespace

std::vector<CSMatchPatternInfo> FindAllPatternsOnBoardCS(std::int32_t horizontalTiles,
                                                         std::int32_t verticalTiles,
                                                         const std::vector<std::int32_t>& elements) {
  // This must come before the element map is built, since the map takes its dimensions and its
  // cell indices from the stored size.
  SetBoardSize(horizontalTiles, verticalTiles);
  std::vector<CSMatchPatternInfo> result;
  for (const MatchPatternInfo& pattern : _FindAllPatternsOnBoardCS(_GetElementMap(elements))) {
    CSMatchPatternInfo& info = result.emplace_back();
    info.Type = static_cast<std::int32_t>(pattern.Type);
    info.Element = static_cast<std::int32_t>(*pattern.Element);
    // Both lists grow in the same step, so equal indices belong to the same cell, and cells are
    // listed row by row.
    for (BoardPosition cell : pattern.PositionSet.GetIterator()) {
      info.XList.push_back(cell.X());
      info.YList.push_back(cell.Y());
    }
  }
  return result;
}

std::int32_t EstimateBoardValueCS(std::int32_t horizontalTiles, std::int32_t verticalTiles,
                                  const std::vector<std::int32_t>& elements) {
  SetBoardSize(horizontalTiles, verticalTiles);
  std::int32_t sum = 0;
  for (const MatchPatternInfo& pattern : _FindAllPatternsOnBoardCS(_GetElementMap(elements))) {
    // A pattern of five cells gives 2^3 = 8 and adds 8 - 1 = 7 to the sum.
    const double power = std::pow(2.0, pattern.PositionSet.Size() - 2);
    std::int32_t converted;
    // Converting a double outside the range of the integer type is undefined in C++, so large
    // powers are given their results by hand. Infinity is tested first because it would also pass
    // the comparison with 2^31.
    if (std::isinf(power)) {
      converted = std::numeric_limits<std::int32_t>::min();
    } else if (power >= 2147483648.0) {
      converted = std::numeric_limits<std::int32_t>::max();
    } else {
      converted = static_cast<std::int32_t>(power);
    }
    // Unsigned arithmetic wraps where signed overflow would be undefined. With a sum of 0 and an
    // infinite power, 2147483648 - 1 gives 2147483647.
    sum = static_cast<std::int32_t>(static_cast<std::uint32_t>(sum) + static_cast<std::uint32_t>(converted) -
                                    1u);
  }
  return sum;
}

}  // namespace reference
