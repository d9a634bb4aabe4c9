// One named badge and its combination of BadgeState bits.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

#include "board/badge_state.h"

class BadgeUnitInfo {
 public:
  BadgeUnitInfo(std::string _name, std::int32_t _state) : name_(std::move(_name)), state_(_state) {}

  const std::string& name() const { return name_; }
  std::int32_t state() const { return state_; }

  // Each tests its own bit only; several can hold at once.
  bool IsActivate() const { return (state_ & BadgeState::Activate) != 0; }
  bool IsJustChecked() const { return (state_ & BadgeState::JustChecked) != 0; }
  bool IsErrored() const { return (state_ & BadgeState::Errored) != 0; }

  // Field by field, as values compare.
  friend bool operator==(const BadgeUnitInfo&, const BadgeUnitInfo&) = default;

 private:
  std::string name_;
  std::int32_t state_;
};
