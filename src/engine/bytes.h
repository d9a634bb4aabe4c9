// The byte array that crosses every storage, network and Lua boundary.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace engine {
using Bytes = std::vector<std::uint8_t>;

// The bytes as text, without a copy.
inline std::string_view TextOf(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
}  // namespace engine
