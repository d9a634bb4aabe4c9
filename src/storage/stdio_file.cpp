#include "storage/stdio_file.h"

#include <cerrno>
#include <system_error>
#include <utility>

namespace storage {

StdioFile::StdioFile(const std::filesystem::path& path, const char* mode, std::string operation)
    : path_(path), operation_(std::move(operation)) {
  errno = 0;
  file_ = std::fopen(path.c_str(), mode);
  if (file_ == nullptr) Fail(errno != 0 ? errno : EIO);
}

StdioFile::~StdioFile() {
  if (file_ != nullptr) std::fclose(file_);
}

std::size_t StdioFile::Read(std::uint8_t* data, std::size_t size) {
  std::size_t done = std::fread(data, 1, size, file_);
  // Opening a folder succeeds on some systems; the read is where that shows.
  if (done < size && std::ferror(file_)) Fail(errno != 0 ? errno : EIO);
  return done;
}

void StdioFile::Write(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  if (std::fwrite(data, 1, size, file_) != size) Fail(errno != 0 ? errno : EIO);
}

void StdioFile::Close() {
  std::FILE* file = std::exchange(file_, nullptr);
  errno = 0;
  if (std::fclose(file) != 0) Fail(errno != 0 ? errno : EIO);
}

void StdioFile::Fail(int error) const {
  throw std::filesystem::filesystem_error(operation_, path_, std::error_code(error, std::generic_category()));
}

engine::Bytes ReadWholeFile(const std::filesystem::path& path, std::string operation) {
  StdioFile file(path, "rb", std::move(operation));
  std::error_code ignored;
  std::uintmax_t hint = std::filesystem::file_size(path, ignored);
  engine::Bytes data(ignored ? 0 : static_cast<std::size_t>(hint));
  std::size_t size = file.Read(data.data(), data.size());
  // The size is only a hint: the file may have grown, and some files report no size at all.
  if (size == data.size()) {
    std::uint8_t chunk[16384];
    while (std::size_t got = file.Read(chunk, sizeof chunk)) {
      data.insert(data.end(), chunk, chunk + got);
      size += got;
    }
  }
  data.resize(size);
  return data;
}

}  // namespace storage
