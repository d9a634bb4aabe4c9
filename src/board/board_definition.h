// The process-wide board size that every board geometry operation reads when it runs.
#pragma once

#include <cstdint>

class BoardDefinition {
 public:
  BoardDefinition() = delete;

  static std::int32_t HorizontalTiles() { return horizontalTiles_; }
  static void SetHorizontalTiles(std::int32_t value) { horizontalTiles_ = value; }
  static std::int32_t VerticalTiles() { return verticalTiles_; }
  static void SetVerticalTiles(std::int32_t value) { verticalTiles_ = value; }

 private:
  static inline std::int32_t horizontalTiles_ = 0;
  static inline std::int32_t verticalTiles_ = 0;
};
