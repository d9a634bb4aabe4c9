// engine::MemoryStream: a stream over a byte array in memory.
#pragma once

#include "engine/assets/stream.h"
#include "engine/bytes.h"

namespace engine {

class MemoryStream : public Stream {
 public:
  // Empty, and growing as it is written.
  MemoryStream();
  // Over buffer, which it keeps: its length is fixed, so writes stay inside it.
  explicit MemoryStream(Bytes buffer, bool writable = true);

  bool CanRead() const override { return true; }
  bool CanWrite() const override { return writable_; }
  bool CanSeek() const override { return true; }
  std::int64_t Length() const override { return static_cast<std::int64_t>(buffer_.size()); }
  std::int64_t Position() const override { return position_; }
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
  std::size_t Read(std::span<std::uint8_t> buffer, std::size_t offset, std::size_t count) override;
  // A fixed stream throws std::logic_error for a write that would end past its length.
  void Write(std::span<const std::uint8_t> buffer, std::size_t offset, std::size_t count) override;

  // The whole content, whatever the position.
  const Bytes& GetBuffer() const { return buffer_; }

 protected:
  // Copies the bytes a read delivers into the caller's array; streams that transform what they deliver
  // do it here.
  virtual void Deliver(const std::uint8_t* from, std::uint8_t* to, std::size_t size) const;

 private:
  Bytes buffer_;
  std::int64_t position_ = 0;
  bool writable_ = true;
  bool expandable_ = true;
};

}  // namespace engine
