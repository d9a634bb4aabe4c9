// The bits a badge (notification mark) state is combined from.
#pragma once

#include <cstdint>

class BadgeState {
 public:
  BadgeState() = delete;

  static constexpr std::int32_t Idle = 0;
  static constexpr std::int32_t Activate = 1;
  static constexpr std::int32_t JustChecked = 16;
  static constexpr std::int32_t Errored = 256;
};
