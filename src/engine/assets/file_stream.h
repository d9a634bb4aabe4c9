// engine::FileStream: a file opened as a stream, with the usual modes of opening and kinds of access.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>

#include "engine/assets/stream.h"

namespace engine {

enum class FileMode {
  CreateNew = 1,  // a new file; an existing one is an error
  Create,         // a new file, or an existing one emptied
  Open,           // an existing file
  OpenOrCreate,   // an existing file, or a new one
  Truncate,       // an existing file, emptied
  Append,         // an existing file or a new one, written at its end only; write access only
};

enum class FileAccess { Read = 1, Write = 2, ReadWrite = 3 };

class FileStream : public Stream {
 public:
  // Read and write access, or write access for Append.
  FileStream(const std::filesystem::path& path, FileMode mode);
  // Throws std::invalid_argument for a mode that writes with read access only (Create, CreateNew,
  // Truncate, Append) and for Append with read access, and std::filesystem::filesystem_error naming
  // the path when the file cannot be opened so.
  FileStream(const std::filesystem::path& path, FileMode mode, FileAccess access);

  bool CanRead() const override {
    return open() && (access_ == FileAccess::Read || access_ == FileAccess::ReadWrite);
  }
  bool CanWrite() const override { return open() && access_ != FileAccess::Read; }
  bool CanSeek() const override { return open(); }
  std::int64_t Length() const override;
  std::int64_t Position() const override;
  std::int64_t Seek(std::int64_t offset, SeekOrigin origin) override;
  std::size_t Read(std::span<std::uint8_t> buffer, std::size_t offset, std::size_t count) override;
  void Write(std::span<const std::uint8_t> buffer, std::size_t offset, std::size_t count) override;
  void Flush() override;
  // Flushes and closes, reporting what a full disk only shows then; afterwards every operation throws
  // std::logic_error. Closing again does nothing. The destructor closes too, but cannot report.
  void Close();

  const std::filesystem::path& Path() const { return path_; }

 private:
  enum class Last { None, Read, Write };

  bool open() const { return file_ != nullptr; }
  std::FILE* Use(const char* operation) const;
  // The C library needs a seek or a flush between a write and a read on the same file.
  void Switch(Last next);
  [[noreturn]] void Fail(const char* operation, int error) const;

  std::filesystem::path path_;
  FileAccess access_;
  struct Closer {
    void operator()(std::FILE* file) const noexcept { std::fclose(file); }
  };

  std::unique_ptr<std::FILE, Closer> file_;
  Last last_ = Last::None;
};

}  // namespace engine
