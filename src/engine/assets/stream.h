// engine::Stream: bytes read, written and sought in place, the way the engine loads its assets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace engine {

enum class SeekOrigin { Begin, Current, End };

// Reads and writes name a range of an array (offset, count), which must lie inside it: otherwise they
// throw std::out_of_range and touch nothing. What a stream cannot do (reading a stream opened for
// writing only, writing past the end of a fixed memory stream) throws std::logic_error; a failure of
// the file or device below throws std::filesystem::filesystem_error naming the operation and the file.
class Stream {
 public:
  virtual ~Stream() = default;
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  virtual bool CanRead() const = 0;
  virtual bool CanWrite() const = 0;
  virtual bool CanSeek() const = 0;
  virtual std::int64_t Length() const = 0;
  virtual std::int64_t Position() const = 0;
  void SetPosition(std::int64_t position) { Seek(position, SeekOrigin::Begin); }
  // Answers the new position. A position before the start throws std::invalid_argument; one past the
  // end is allowed: reads there answer 0 and a write fills the gap with zeros.
  virtual std::int64_t Seek(std::int64_t offset, SeekOrigin origin) = 0;

  // Up to count bytes from the position into buffer[offset, offset + count); answers how many were
  // delivered, which is fewer than count only at the end of the data, and 0 there. Nothing outside the
  // delivered bytes changes.
  virtual std::size_t Read(std::span<std::uint8_t> buffer, std::size_t offset, std::size_t count) = 0;
  // The bytes buffer[offset, offset + count), at the position.
  virtual void Write(std::span<const std::uint8_t> buffer, std::size_t offset, std::size_t count) = 0;
  virtual void Flush() {}

 protected:
  Stream() = default;
};

// Throws std::out_of_range naming the operation unless [offset, offset + count) lies inside an array
// of `size` bytes.
void CheckStreamRange(const char* operation, std::size_t size, std::size_t offset, std::size_t count);

// The position that Seek(offset, origin) asks for, from the current position and the length; throws
// std::invalid_argument naming the operation when it lies before the start or cannot be represented.
std::int64_t SeekTarget(const char* operation, std::int64_t offset, SeekOrigin origin, std::int64_t position,
                        std::int64_t length);

}  // namespace engine
