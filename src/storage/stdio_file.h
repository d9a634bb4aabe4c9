// Owned C stdio file handles whose failures throw filesystem errors naming the operation and path.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "engine/bytes.h"

namespace storage {

class StdioFile {
 public:
  // mode as for fopen; "wbx" creates exclusively and fails when the file exists.
  StdioFile(const std::filesystem::path& path, const char* mode, std::string operation);
  ~StdioFile();
  StdioFile(const StdioFile&) = delete;
  StdioFile& operator=(const StdioFile&) = delete;

  // Reads up to size bytes; fewer only at the end of the file.
  std::size_t Read(std::uint8_t* data, std::size_t size);
  void Write(const std::uint8_t* data, std::size_t size);
  // Flushes and closes, reporting what a full disk only shows at this point.
  void Close();

 private:
  [[noreturn]] void Fail(int error) const;

  std::FILE* file_ = nullptr;
  std::filesystem::path path_;
  std::string operation_;
};

// The whole content of the file, read to its end.
engine::Bytes ReadWholeFile(const std::filesystem::path& path, std::string operation);

}  // namespace storage
