// A named state label Lua keeps for a board: state names by value, and the current one.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

class BoardHelper {
 public:
  // The first name given for a value stays; a later one for the same value is ignored.
  void AddState(std::string key, std::int32_t value);
  // Throws std::out_of_range for a value never added, leaving CurrentState unchanged.
  void SetState(std::int32_t value);

  // In the order they were added.
  std::vector<std::string> stateNames;
  std::map<std::int32_t, std::string> states;
  // No value until the first SetState.
  std::optional<std::string> CurrentState;
};
