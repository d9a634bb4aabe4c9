/*
 * Keeps a stream's content in a byte vector with a position that may lie past its end. Reads pass
 * through Deliver, which subclasses can override, while writes go straight into the vector. The
 * default constructor gives a stream that grows, the other one of fixed length.
 */
#include "engine/assets/memory_stream.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace engine {

MemoryStream::MemoryStream() = default;

MemoryStream::MemoryStream(Bytes buffer, bool writable)
    : buffer_(std::move(buffer)), writable_(writable), expandable_(false) {}

std::int64_t MemoryStream::Seek(std::int64_t offset, SeekOrigin origin) {
  position_ = SeekTarget("MemoryStream.Seek", offset, origin, position_, Length());
  return position_;
}

std::size_t MemoryStream::Read(std::span<std::uint8_t> buffer, std::size_t offset, std::size_t count) {
  CheckStreamRange("MemoryStream.Read", buffer.size(), offset, count);
  // Also keeps the subtraction below from wrapping. With 10 bytes and the position at 7, a read of
  // 5 delivers 3, and the next one 0.
  if (position_ >= Length()) return 0;
  const auto start = static_cast<std::size_t>(position_);
  const std::size_t got = std::min(count, buffer_.size() - start);
  if (got > 0) Deliver(buffer_.data() + start, buffer.data() + offset, got);
  // Moves only after Deliver, so an override still sees the position of the first byte it handles.
  position_ += static_cast<std::int64_t>(got);
  return got;
}

void MemoryStream::Deliver(const std::uint8_t* from, std::uint8_t* to, std::size_t size) const {
  std::memcpy(to, from, size);
}

void MemoryStream::Write(std::span<const std::uint8_t> buffer, std::size_t offset, std::size_t count) {
  CheckStreamRange("MemoryStream.Write", buffer.size(), offset, count);
  if (!writable_) throw std::logic_error("MemoryStream.Write: the stream is read-only");
  if (count == 0) return;
  const auto start = static_cast<std::size_t>(position_);
  const std::size_t end = start + count;
  if (end > buffer_.size()) {
    if (!expandable_) {
      throw std::logic_error(
          fmt::format("MemoryStream.Write: {} bytes at {} would end past the stream's fixed {} bytes", count,
                      start, buffer_.size()));
    }
    // New bytes are zero: writing 3 bytes at 6 into a 4-byte stream grows it to 9, with zeros at 4
    // and 5.
    buffer_.resize(end);
  }
  std::memcpy(buffer_.data() + start, buffer.data() + offset, count);
  position_ = static_cast<std::int64_t>(end);
}

}  // namespace engine
