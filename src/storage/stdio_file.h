// Owned C stdio file handles whose failures throw filesystem errors naming the operation and path, and
// the checks that every path handed to storage passes first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <string_view>

#include "engine/bytes.h"

namespace storage {

class StdioFile {
 public:
  // mode as for fopen; "wbx" creates exclusively and fails when the file exists. Errors name shown
  // when it is given: a temporary file is an implementation detail, the caller knows the target.
  StdioFile(const std::filesystem::path& path, const char* mode, std::string operation,
            std::filesystem::path shown = {});
  ~StdioFile();
  StdioFile(const StdioFile&) = delete;
  StdioFile& operator=(const StdioFile&) = delete;

  // Reads up to size bytes; fewer only at the end of the file.
  std::size_t Read(std::uint8_t* data, std::size_t size);
  void Write(const std::uint8_t* data, std::size_t size);
  // Gives the file these permission bits (those of a file it is about to replace).
  void SetMode(unsigned mode);
  // Hands everything written so far to the storage device, so that it survives a power cut.
  void Sync();
  // Flushes and closes, reporting what a full disk only shows at this point.
  void Close();

 private:
  [[noreturn]] void Fail(int error) const;

  std::FILE* file_ = nullptr;
  std::filesystem::path shown_;
  std::string operation_;
};

// The whole content of the file, read to its end. A file longer than limit is refused before it is
// read, or as soon as it grows past the limit while it is read.
engine::Bytes ReadWholeFile(const std::filesystem::path& path, std::string operation,
                            std::size_t limit = std::numeric_limits<std::size_t>::max());

// Refuses a path holding a NUL byte: the system would read it only up to the NUL, so that
// "important.dat\0.tmp" would reach important.dat.
void CheckPath(std::string_view operation, const std::filesystem::path& path);

// Hands a folder's entries (a rename, a new or removed file) to the storage device. File systems that
// cannot flush folders count as flushed.
void SyncFolder(const std::filesystem::path& folder, std::string_view operation,
                const std::filesystem::path& shown);

}  // namespace storage
