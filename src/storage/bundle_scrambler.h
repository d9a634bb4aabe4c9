// The one-byte scrambling of asset bundles: every byte XORed with the bundle key.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace storage {

// The edition's bundle key, which the bundle streams and the tool that scrambles bundles share.
std::uint8_t BundleKey();

// XORs every byte with key; its own inverse.
void XorWithKey(std::span<std::uint8_t> bytes, std::uint8_t key);
// to[i] = from[i] ^ key for size bytes, in one pass; the two ranges do not overlap.
void XorCopy(const std::uint8_t* from, std::uint8_t* to, std::size_t size, std::uint8_t key);

}  // namespace storage
