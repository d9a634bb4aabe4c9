// Reproducible pseudo-random bytes for benchmark inputs: the same seed gives the same bytes every run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

namespace bench_support {

inline std::vector<std::uint8_t> RandomBytes(std::size_t size, std::uint32_t seed = 42) {
  std::mt19937 random(seed);
  std::vector<std::uint8_t> bytes(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

}  // namespace bench_support
