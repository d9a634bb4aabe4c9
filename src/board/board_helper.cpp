/*
 * Keeps each state's name both in an ordered list and in a map by value, from which the current
 * state is looked up.
 */
#include "board/board_helper.h"

#include <stdexcept>
#include <utility>

void BoardHelper::AddState(std::string key, std::int32_t value) {
  if (states.contains(value)) return;
  // Copied here because the next line moves key into the map.
  stateNames.push_back(key);
  states.emplace(value, std::move(key));
}

void BoardHelper::SetState(std::int32_t value) {
  const auto found = states.find(value);
  if (found == states.end()) {
    throw std::out_of_range("BoardHelper.SetState: no state was added for value " + std::to_string(value));
  }
  CurrentState = found->second;
}
