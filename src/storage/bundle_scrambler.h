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

// Reads up to count bytes into buffer[offset, offset + count) through readPlain(offset, count), which
// reads as a plain stream does, and unscrambles what each piece delivered while it is still in the
// cache. Answers the count delivered, as readPlain would have for the whole range at once; the range is
// checked first, so that a wrong one reads nothing.
template <class ReadPlain>
std::size_t ReadUnscrambled(const char* operation, std::span<std::uint8_t> buffer, std::size_t offset,
                            std::size_t count, std::uint8_t key, ReadPlain readPlain);

// Writes buffer[offset, offset + count) XORed with key through writePlain(piece), piece by piece,
// leaving the caller's array as it was.
template <class WritePlain>
void WriteScrambled(const char* operation, std::span<const std::uint8_t> buffer, std::size_t offset,
                    std::size_t count, std::uint8_t key, WritePlain writePlain);

namespace detail {
inline constexpr std::size_t kBundlePiece = std::size_t{64} * 1024;
void CheckRange(const char* operation, std::size_t size, std::size_t offset, std::size_t count);
}  // namespace detail

template <class ReadPlain>
std::size_t ReadUnscrambled(const char* operation, std::span<std::uint8_t> buffer, std::size_t offset,
                            std::size_t count, std::uint8_t key, ReadPlain readPlain) {
  detail::CheckRange(operation, buffer.size(), offset, count);
  std::size_t done = 0;
  // The first piece is asked for even when count is 0, so a stream that cannot read says so.
  do {
    const std::size_t want = count - done < detail::kBundlePiece ? count - done : detail::kBundlePiece;
    const std::size_t got = readPlain(offset + done, want);
    XorWithKey(buffer.subspan(offset + done, got), key);
    done += got;
    if (got < want) break;
  } while (done < count);
  return done;
}

template <class WritePlain>
void WriteScrambled(const char* operation, std::span<const std::uint8_t> buffer, std::size_t offset,
                    std::size_t count, std::uint8_t key, WritePlain writePlain) {
  detail::CheckRange(operation, buffer.size(), offset, count);
  std::uint8_t piece[4096];
  std::size_t done = 0;
  do {
    const std::size_t size = count - done < sizeof piece ? count - done : sizeof piece;
    for (std::size_t i = 0; i < size; ++i) piece[i] = buffer[offset + done + i] ^ key;
    writePlain(std::span<const std::uint8_t>(piece, size));
    done += size;
  } while (done < count);
}

}  // namespace storage
