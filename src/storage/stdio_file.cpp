/*
 * Wraps C stdio so that a failed call surfaces as a filesystem_error with the operation, the path
 * and the system's error code. A StdioFile owns its handle from the constructor until Close or the
 * destructor, and its other methods need that handle still open. ReadWholeFile builds on it, while
 * SyncFolder works on a bare descriptor.
 */
#include "storage/stdio_file.h"

#include <fcntl.h>
#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace storage {

namespace {

[[noreturn]] void FailWith(const std::string& operation, const std::filesystem::path& path, int error) {
  throw std::filesystem::filesystem_error(operation, path, std::error_code(error, std::generic_category()));
}

}  // namespace

StdioFile::StdioFile(const std::filesystem::path& path, const char* mode, std::string operation,
                     std::filesystem::path shown)
    : shown_(shown.empty() ? path : std::move(shown)), operation_(std::move(operation)) {
  CheckPath(operation_, path);
  // errno is cleared first because C does not promise that fopen sets it; a failure that leaves it
  // 0 is reported as EIO.
  errno = 0;
  file_ = std::fopen(path.c_str(), mode);
  if (file_ == nullptr) Fail(errno != 0 ? errno : EIO);
}

// A destructor must not throw, so a failed last flush goes unnoticed here; writers call Close to
// learn of it.
StdioFile::~StdioFile() {
  if (file_ != nullptr) std::fclose(file_);
}

std::size_t StdioFile::Read(std::uint8_t* data, std::size_t size) {
  errno = 0;
  std::size_t done = std::fread(data, 1, size, file_);
  // Opening a folder succeeds on some systems; the read is where that shows.
  if (done < size && std::ferror(file_)) Fail(errno != 0 ? errno : EIO);
  return done;
}

void StdioFile::Write(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return;
  errno = 0;
  if (std::fwrite(data, 1, size, file_) != size) Fail(errno != 0 ? errno : EIO);
}

void StdioFile::SetMode(unsigned mode) {
  if (::fchmod(::fileno(file_), static_cast<mode_t>(mode)) != 0) Fail(errno);
}

void StdioFile::Sync() {
  errno = 0;
  // fflush comes first: fsync covers only what the kernel has, not what still sits in stdio's
  // buffer.
  if (std::fflush(file_) != 0) Fail(errno != 0 ? errno : EIO);
  if (::fsync(::fileno(file_)) != 0) Fail(errno);
}

void StdioFile::Close() {
  // The handle is given up first, since fclose ends the stream even when it fails and the
  // destructor must not close it again.
  std::FILE* file = std::exchange(file_, nullptr);
  errno = 0;
  if (std::fclose(file) != 0) Fail(errno != 0 ? errno : EIO);
}

void StdioFile::Fail(int error) const {
  FailWith(operation_, shown_, error);
}

engine::Bytes ReadWholeFile(const std::filesystem::path& path, std::string operation, std::size_t limit) {
  StdioFile file(path, "rb", operation);
  auto tooLong = [&](std::uintmax_t size) {
    return std::length_error(fmt::format("{}: {} is {} bytes long, more than the {} bytes it may be",
                                         operation, path.string(), size, limit));
  };
  std::error_code ignored;
  std::uintmax_t hint = std::filesystem::file_size(path, ignored);
  if (ignored) hint = 0;
  if (hint > limit) throw tooLong(hint);
  engine::Bytes data(static_cast<std::size_t>(hint));
  std::size_t size = file.Read(data.data(), data.size());
  // The size is only a hint: the file may have grown, and some files report no size at all.
  if (size == data.size()) {
    std::uint8_t chunk[16384];
    while (std::size_t got = file.Read(chunk, sizeof chunk)) {
      // size never exceeds limit, so the subtraction cannot wrap. With a limit of 100 and 90 bytes
      // read, a chunk of 11 is refused.
      if (got > limit - size) throw tooLong(std::uintmax_t{size} + got);
      data.insert(data.end(), chunk, chunk + got);
      size += got;
    }
  }
  // Drops the unused tail when the file turned out shorter than its reported size.
  data.resize(size);
  return data;
}

void CheckPath(std::string_view operation, const std::filesystem::path& path) {
  const std::string& text = path.native();
  const std::size_t at = text.find('\0');
  if (at == std::string::npos) return;
  std::string shown;
  for (char c : text) {
    if (c == '\0') {
      shown += "\\0";
    } else {
      shown += c;
    }
  }
  throw std::filesystem::filesystem_error(
      fmt::format("{}: the path holds a NUL byte at byte {}", operation, at), shown,
      std::make_error_code(std::errc::invalid_argument));
}

void SyncFolder(const std::filesystem::path& folder, std::string_view operation,
                const std::filesystem::path& shown) {
  // The parent path of a bare file name is empty, which means the current folder.
  const std::filesystem::path where = folder.empty() ? std::filesystem::path(".") : folder;
  int fd = ::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    FailWith(std::string(operation), shown, error);
  }
  // errno is kept before close can overwrite it.
  int error = ::fsync(fd) == 0 ? 0 : errno;
  ::close(fd);
  if (error != 0 && error != EINVAL && error != ENOTSUP) FailWith(std::string(operation), shown, error);
}

}  // namespace storage
