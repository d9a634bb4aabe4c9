#include "board/cs_element_pattern_helper.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <stdexcept>
#include <string>
#include <utility>

#include "board/board_definition.h"
#include "board/match_pattern_type.h"
#include "board/pattern_value.h"

namespace {

// The board is held flat with a border two cells wide all round: every cell the search looks at lies
// at most two cells beyond a region cell, so neighbours are plain index offsets with no bounds test.
constexpr std::int32_t kBorder = 2;
constexpr std::int32_t kEmpty = 1;

// Each cell carries one tag: unvisited, the wall of the border (never a member, never filled), the
// tag of the region that took it, or the tag of the pattern that took it out of its region. Region
// and pattern tags are unique within a call, so a stale tag of an earlier region never matches.
constexpr std::int32_t kUnvisited = 0;
constexpr std::int32_t kWall = -1;

struct FoundPattern {
  MatchPatternType type;
  std::int32_t tag;
  std::size_t begin;
  std::size_t count;
};

std::string SizeText(std::int32_t horizontalTiles, std::int32_t verticalTiles) {
  return std::to_string(horizontalTiles) + " x " + std::to_string(verticalTiles);
}

class PatternFinder {
 public:
  // Calls emit(type, element, cells) for every pattern in the finder's order; cells are padded
  // indices in no particular order, see Column() and Row().
  template <class Emit>
  void Run(std::int32_t horizontalTiles, std::int32_t verticalTiles, std::span<const std::int32_t> elements,
           Emit&& emit) {
    Load(horizontalTiles, verticalTiles, elements);
    nextTag_ = 1;
    for (std::int32_t y = 0; y < verticalTiles; ++y) {
      const std::int32_t row = (y + kBorder) * stride_ + kBorder;
      for (std::int32_t x = 0; x < horizontalTiles; ++x) {
        const std::int32_t cell = row + x;
        if (tag_[cell] != kUnvisited) continue;
        const std::int32_t element = element_[cell];
        if (element == kEmpty) continue;
        FillRegion(cell, element);
        if (region_.size() < 3) continue;
        SearchRegion(element, emit);
      }
    }
  }

  std::int32_t Column(std::int32_t cell) const { return cell % stride_ - kBorder; }
  std::int32_t Row(std::int32_t cell) const { return cell / stride_ - kBorder; }

 private:
  void Load(std::int32_t horizontalTiles, std::int32_t verticalTiles,
            std::span<const std::int32_t> elements) {
    stride_ = horizontalTiles + 2 * kBorder;
    const std::size_t cells = static_cast<std::size_t>(stride_) * (verticalTiles + 2 * kBorder);
    tag_.assign(cells, kWall);
    element_.resize(cells);
    for (std::int32_t y = 0; y < verticalTiles; ++y) {
      const std::int32_t row = (y + kBorder) * stride_ + kBorder;
      const std::int32_t* source = elements.data() + static_cast<std::size_t>(horizontalTiles) * y;
      std::fill_n(tag_.begin() + row, horizontalTiles, kUnvisited);
      std::copy_n(source, horizontalTiles, element_.begin() + row);
    }
  }

  // The connected cells of one value under edge adjacency, with an explicit stack: a region can be
  // the whole board, far deeper than the call stack allows.
  void FillRegion(std::int32_t start, std::int32_t element) {
    regionTag_ = nextTag_++;
    region_.clear();
    stack_.clear();
    tag_[start] = regionTag_;
    stack_.push_back(start);
    regionFirst_ = start;
    regionLast_ = start;
    const std::array<std::int32_t, 4> steps{stride_, -stride_, 1, -1};
    while (!stack_.empty()) {
      const std::int32_t cell = stack_.back();
      stack_.pop_back();
      region_.push_back(cell);
      regionFirst_ = std::min(regionFirst_, cell);
      regionLast_ = std::max(regionLast_, cell);
      for (std::int32_t step : steps) {
        const std::int32_t next = cell + step;
        if (tag_[next] == kUnvisited && element_[next] == element) {
          tag_[next] = regionTag_;
          stack_.push_back(next);
        }
      }
    }
  }

  bool InRegion(std::int32_t cell) const { return tag_[cell] == regionTag_; }

  // Taking cells out of a region can only make a check at a cell fail, never succeed. So once a kind
  // finds nothing it finds nothing for the rest of the region, and after a hit at one cell the next
  // hit of the same kind cannot lie at an earlier cell: one forward pass per kind, in the kinds'
  // priority, yields the patterns in the order that restarting the whole search after each hit would.
  template <class Emit>
  void SearchRegion(std::int32_t element, Emit& emit) {
    OrderRegion();
    patterns_.clear();
    patternCells_.clear();
    Scan(MatchPatternType::Line5);
    Scan(MatchPatternType::Cross);
    Scan(MatchPatternType::Line4);
    Scan(MatchPatternType::Square);
    Scan(MatchPatternType::Line3);
    for (const FoundPattern& pattern : patterns_) {
      Attach(pattern);
      emit(pattern.type, element, std::span<std::int32_t>(grown_));
    }
  }

  // The region's cells in board order. A compact region is read off the board in one sweep over the
  // index range it spans; a sprawling one is sorted.
  void OrderRegion() {
    const std::size_t span = static_cast<std::size_t>(regionLast_ - regionFirst_) + 1;
    if (span > 8 * region_.size()) {
      std::sort(region_.begin(), region_.end());
      return;
    }
    region_.clear();
    for (std::int32_t cell = regionFirst_; cell <= regionLast_; ++cell) {
      if (tag_[cell] == regionTag_) region_.push_back(cell);
    }
  }

  void Scan(MatchPatternType type) {
    std::array<std::int32_t, 5> cells;
    for (std::int32_t start : region_) {
      if (!InRegion(start)) continue;
      const std::size_t count = Check(type, start, cells);
      if (count == 0) continue;
      const std::int32_t tag = nextTag_++;
      patterns_.push_back({type, tag, patternCells_.size(), count});
      for (std::size_t i = 0; i < count; ++i) {
        tag_[cells[i]] = tag;
        patternCells_.push_back(cells[i]);
      }
    }
  }

  std::size_t Check(MatchPatternType type, std::int32_t start, std::array<std::int32_t, 5>& cells) const {
    switch (type) {
      case MatchPatternType::Line5:
        return CheckLine(start, 5, cells);
      case MatchPatternType::Line4:
        return CheckLine(start, 4, cells);
      case MatchPatternType::Line3:
        return CheckLine(start, 3, cells);
      case MatchPatternType::Cross:
        return CheckCross(start, cells);
      case MatchPatternType::Square:
        return CheckSquare(start, cells);
    }
    return 0;
  }

  // A line starting at the cell towards higher coordinates, downwards before rightwards.
  std::size_t CheckLine(std::int32_t start, std::int32_t length, std::array<std::int32_t, 5>& cells) const {
    for (std::int32_t step : {stride_, 1}) {
      std::int32_t reached = 1;
      while (reached < length && InRegion(start + step * reached)) ++reached;
      if (reached == length) {
        for (std::int32_t i = 0; i < length; ++i) cells[i] = start + step * i;
        return static_cast<std::size_t>(length);
      }
    }
    return 0;
  }

  // The first fitting horizontal triple through the cell (cell at its right end, middle, left end),
  // then the first fitting vertical one; both must fit.
  std::size_t CheckCross(std::int32_t start, std::array<std::int32_t, 5>& cells) const {
    if (!FirstTriple(start, 1, cells[1], cells[2])) return 0;
    if (!FirstTriple(start, stride_, cells[3], cells[4])) return 0;
    cells[0] = start;
    return 5;
  }

  bool FirstTriple(std::int32_t start, std::int32_t step, std::int32_t& first, std::int32_t& second) const {
    // The other two cells of each triple, in steps from the cell.
    constexpr std::array<std::array<std::int32_t, 2>, 3> kOthers{{{-1, -2}, {1, -1}, {2, 1}}};
    for (const auto& [a, b] : kOthers) {
      if (InRegion(start + a * step) && InRegion(start + b * step)) {
        first = start + a * step;
        second = start + b * step;
        return true;
      }
    }
    return false;
  }

  std::size_t CheckSquare(std::int32_t start, std::array<std::int32_t, 5>& cells) const {
    if (!InRegion(start + 1) || !InRegion(start + stride_) || !InRegion(start + stride_ + 1)) return 0;
    cells[0] = start;
    cells[1] = start + 1;
    cells[2] = start + stride_;
    cells[3] = start + stride_ + 1;
    return 4;
  }

  // Leftover cells join a pattern when they line up with what is available: the pattern's cells and
  // the leftover region. The leftover region holds no line of three and no square by itself, so every
  // passing test uses a cell of the pattern as first found, and only cells within two steps of those
  // need testing. Attaching moves a cell between the two parts of the available cells, so the result
  // does not depend on the order of the tests; cells taken here are gone for later patterns.
  void Attach(const FoundPattern& pattern) {
    const auto first = patternCells_.begin() + static_cast<std::ptrdiff_t>(pattern.begin);
    grown_.assign(first, first + static_cast<std::ptrdiff_t>(pattern.count));
    const std::int32_t s = stride_;
    const std::array<std::int32_t, 12> reach{1,     -1,     2,     -2,    s,      -s,
                                             2 * s, -2 * s, s + 1, s - 1, -s + 1, -s - 1};
    for (std::size_t i = 0; i < pattern.count; ++i) {
      for (std::int32_t offset : reach) {
        const std::int32_t cell = grown_[i] + offset;
        if (InRegion(cell) && Joins(cell, pattern.tag)) {
          tag_[cell] = pattern.tag;
          grown_.push_back(cell);
        }
      }
    }
  }

  bool Joins(std::int32_t c, std::int32_t patternTag) const {
    const auto available = [&](std::int32_t cell) {
      return tag_[cell] == patternTag || tag_[cell] == regionTag_;
    };
    const std::int32_t s = stride_;
    // End of a line.
    for (std::int32_t d : {s, -s, 1, -1}) {
      if (available(c + d) && available(c + 2 * d)) return true;
    }
    // Middle of a line.
    for (std::int32_t d : {s, 1}) {
      if (available(c + d) && available(c - d)) return true;
    }
    // Corner of a 2 x 2 square.
    return (available(c + 1) && available(c + 1 + s) && available(c + s)) ||
           (available(c + s) && available(c + s - 1) && available(c - 1)) ||
           (available(c - 1) && available(c - 1 - s) && available(c - s)) ||
           (available(c - s) && available(c - s + 1) && available(c + 1));
  }

  std::int32_t stride_ = 0;
  std::int32_t nextTag_ = 1;
  std::int32_t regionTag_ = 0;
  std::int32_t regionFirst_ = 0;
  std::int32_t regionLast_ = 0;
  std::vector<std::int32_t> element_;
  std::vector<std::int32_t> tag_;
  std::vector<std::int32_t> stack_;
  std::vector<std::int32_t> region_;
  std::vector<FoundPattern> patterns_;
  std::vector<std::int32_t> patternCells_;
  std::vector<std::int32_t> grown_;
};

// Sets the board size as every entry point does, then checks what would fail while the grids are
// built and the element list is read, before anything is done.
bool Prepare(const char* operation, std::int32_t horizontalTiles, std::int32_t verticalTiles,
             std::span<const std::int32_t> elements) {
  BoardDefinition::SetHorizontalTiles(horizontalTiles);
  BoardDefinition::SetVerticalTiles(verticalTiles);
  const std::string where = std::string("CSElementPatternHelper.") + operation;
  if (horizontalTiles < 0 || verticalTiles < 0) {
    throw std::invalid_argument(where + ": board size " + SizeText(horizontalTiles, verticalTiles) +
                                " is negative");
  }
  const std::size_t needed =
      static_cast<std::size_t>(horizontalTiles) * static_cast<std::size_t>(verticalTiles);
  if (elements.size() < needed) {
    throw std::out_of_range(where + ": elements holds " + std::to_string(elements.size()) + " entries, a " +
                            SizeText(horizontalTiles, verticalTiles) + " board needs " +
                            std::to_string(needed));
  }
  if (needed == 0) return false;
  const auto padded = static_cast<std::size_t>(horizontalTiles + std::size_t{2 * kBorder}) *
                      (verticalTiles + std::size_t{2 * kBorder});
  // Cell indices and the region and pattern tags (at most one per cell and a third more) are 32-bit.
  if (padded > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() / 2)) {
    throw std::length_error(where + ": board size " + SizeText(horizontalTiles, verticalTiles) +
                            " is too large");
  }
  return true;
}

PatternFinder& Finder() {
  thread_local PatternFinder finder;
  return finder;
}

}  // namespace

std::vector<CSMatchPatternInfo> CSElementPatternHelper::FindAllPatternsOnBoardCS(
    std::int32_t horizontalTiles, std::int32_t verticalTiles, std::span<const std::int32_t> elements) {
  std::vector<CSMatchPatternInfo> result;
  if (!Prepare("FindAllPatternsOnBoardCS", horizontalTiles, verticalTiles, elements)) return result;
  PatternFinder& finder = Finder();
  finder.Run(horizontalTiles, verticalTiles, elements,
             [&](MatchPatternType type, std::int32_t element, std::span<std::int32_t> cells) {
               std::sort(cells.begin(), cells.end());
               CSMatchPatternInfo& info = result.emplace_back();
               info.Type = static_cast<std::int32_t>(type);
               info.Element = element;
               info.XList.reserve(cells.size());
               info.YList.reserve(cells.size());
               for (std::int32_t cell : cells) {
                 info.XList.push_back(finder.Column(cell));
                 info.YList.push_back(finder.Row(cell));
               }
             });
  return result;
}

std::int32_t CSElementPatternHelper::EstimateBoardValueCS(std::int32_t horizontalTiles,
                                                          std::int32_t verticalTiles,
                                                          std::span<const std::int32_t> elements) {
  if (!Prepare("EstimateBoardValueCS", horizontalTiles, verticalTiles, elements)) return 0;
  // The sum wraps around on overflow, as a 32-bit sum does.
  std::uint32_t sum = 0;
  Finder().Run(horizontalTiles, verticalTiles, elements,
               [&](MatchPatternType, std::int32_t, std::span<std::int32_t> cells) {
                 sum +=
                     static_cast<std::uint32_t>(board::PatternValue(static_cast<std::int32_t>(cells.size())));
               });
  return static_cast<std::int32_t>(sum);
}
