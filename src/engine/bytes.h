// The byte array that crosses every storage, network and Lua boundary.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {
using Bytes = std::vector<std::uint8_t>;
}
