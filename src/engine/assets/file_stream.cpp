/*
 * Implements a stream on a C FILE, opened in the constructor and owned until Close or destruction.
 * Each operation first passes through Use, which refuses a closed stream, and failures of the C
 * library become filesystem errors carrying the path. Reads and writes share one position and one
 * buffer, so last_ remembers the latest transfer and Switch puts a seek between transfers of
 * different kinds. Written bytes may stay buffered, so a failed write can surface as late as Flush
 * or Close.
 */
#include "engine/assets/file_stream.h"

#include <fmt/format.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <limits>
#include <stdexcept>
#include <string>
#include <system_error>

namespace engine {

namespace {

namespace fs = std::filesystem;

std::string_view ModeName(FileMode mode) {
  switch (mode) {
    case FileMode::CreateNew:
      return "CreateNew";
    case FileMode::Create:
      return "Create";
    case FileMode::Open:
      return "Open";
    case FileMode::OpenOrCreate:
      return "OpenOrCreate";
    case FileMode::Truncate:
      return "Truncate";
    case FileMode::Append:
      return "Append";
  }
  return "?";
}

// An error of 0 would read as success in the exception, so EIO stands in when the C library left
// errno unset.
[[noreturn]] void FailAt(const char* operation, const fs::path& path, int error) {
  throw fs::filesystem_error(std::string("FileStream.") + operation, path,
                             std::error_code(error != 0 ? error : EIO, std::generic_category()));
}

// Clears errno so that a failure is not reported with a value left by an earlier call.
std::FILE* OpenAs(const fs::path& path, const char* mode) {
  errno = 0;
  return std::fopen(path.c_str(), mode);
}

// fopen's modes for each way of opening. Open-or-create tries the existing file first and creates
// exclusively after, so that a file made in between is opened, not emptied.
std::FILE* OpenFile(const fs::path& path, FileMode mode, FileAccess access) {
  const bool read = access != FileAccess::Write;
  const bool write = access != FileAccess::Read;
  switch (mode) {
    case FileMode::CreateNew:
      return OpenAs(path, read ? "w+bx" : "wbx");
    case FileMode::Create:
      return OpenAs(path, read ? "w+b" : "wb");
    case FileMode::Open:
      // Write-only access also opens with "r+b", because "wb" would empty the file; Read then
      // refuses by access_.
      return OpenAs(path, write ? "r+b" : "rb");
    case FileMode::OpenOrCreate:
      // When the file is missing at the first try but exists by the second, the exclusive create
      // fails with EEXIST and the next round opens it. Other errors end the loop with errno kept
      // for the caller.
      for (;;) {
        if (std::FILE* file = OpenAs(path, write ? "r+b" : "rb")) return file;
        if (errno != ENOENT) return nullptr;
        if (std::FILE* file = OpenAs(path, "w+bx")) {
          if (write) return file;
          // Made for reading only: reopened so.
          std::fclose(file);
          continue;
        }
        if (errno != EEXIST) return nullptr;
      }
    case FileMode::Truncate: {
      // Only an existing file is emptied.
      std::FILE* file = OpenAs(path, "r+b");
      // "r+b" fails on a missing file, where the "w" modes below would create one.
      if (file == nullptr) return nullptr;
      std::fclose(file);
      return OpenAs(path, read ? "w+b" : "wb");
    }
    case FileMode::Append:
      return OpenAs(path, "ab");
  }
  // Reached only by a value outside the enum; the constructor reports this errno.
  errno = EINVAL;
  return nullptr;
}

}  // namespace

FileStream::FileStream(const fs::path& path, FileMode mode)
    : FileStream(path, mode, mode == FileMode::Append ? FileAccess::Write : FileAccess::ReadWrite) {}

// The arguments are checked before the file is opened, so a refused combination neither creates
// nor empties anything.
FileStream::FileStream(const fs::path& path, FileMode mode, FileAccess access)
    : path_(path), access_(access) {
  // The system would read the name only up to a NUL: "a.bundle\0.tmp" would open a.bundle.
  if (path.native().find('\0') != fs::path::string_type::npos) {
    throw std::invalid_argument("FileStream: the path '" + path.string() + "' holds a NUL character");
  }
  const bool writes = mode == FileMode::CreateNew || mode == FileMode::Create || mode == FileMode::Truncate ||
                      mode == FileMode::Append;
  if (access == FileAccess::Read && writes) {
    throw std::invalid_argument(
        fmt::format("FileStream: mode {} writes, and read access cannot: {}", ModeName(mode), path.string()));
  }
  if (mode == FileMode::Append && access != FileAccess::Write) {
    throw std::invalid_argument("FileStream: mode Append is for write access only: " + path.string());
  }
  file_.reset(OpenFile(path, mode, access));
  if (!file_) FailAt("Open", path, errno);
}

std::FILE* FileStream::Use(const char* operation) const {
  if (!file_)
    throw std::logic_error(std::string("FileStream.") + operation +
                           ": the stream is closed: " + path_.string());
  return file_.get();
}

void FileStream::Fail(const char* operation, int error) const {
  FailAt(operation, path_, error);
}

// A seek by 0 keeps the position and satisfies the C library. Nothing is needed for the first
// transfer or right after Seek, when last_ is None.
void FileStream::Switch(Last next) {
  if (last_ != Last::None && last_ != next && ::fseeko(file_.get(), 0, SEEK_CUR) != 0) Fail("Seek", errno);
  last_ = next;
}

// fstat sees only what has reached the file: without the flush, 10 bytes just written to an empty
// file could still count as 0.
std::int64_t FileStream::Length() const {
  std::FILE* file = Use("Length");
  // What is still buffered counts.
  if (last_ == Last::Write && std::fflush(file) != 0) Fail("Length", errno);
  struct stat status {};
  if (::fstat(::fileno(file), &status) != 0) Fail("Length", errno);
  return static_cast<std::int64_t>(status.st_size);
}

std::int64_t FileStream::Position() const {
  const off_t position = ::ftello(Use("Position"));
  if (position < 0) Fail("Position", errno);
  return static_cast<std::int64_t>(position);
}

// The target is worked out and checked before the file is touched, so a refused one leaves the
// position alone. off_t may be narrower than 64 bits, hence the EOVERFLOW check.
std::int64_t FileStream::Seek(std::int64_t offset, SeekOrigin origin) {
  std::FILE* file = Use("Seek");
  const std::int64_t target = SeekTarget("FileStream.Seek", offset, origin, Position(), Length());
  if (target > std::numeric_limits<off_t>::max()) Fail("Seek", EOVERFLOW);
  if (::fseeko(file, static_cast<off_t>(target), SEEK_SET) != 0) Fail("Seek", errno);
  last_ = Last::None;
  return target;
}

std::size_t FileStream::Read(std::span<std::uint8_t> buffer, std::size_t offset, std::size_t count) {
  std::FILE* file = Use("Read");
  CheckStreamRange("FileStream.Read", buffer.size(), offset, count);
  if (!CanRead())
    throw std::logic_error("FileStream.Read: the stream was opened without read access: " + path_.string());
  if (count == 0) return 0;
  Switch(Last::Read);
  errno = 0;
  // fread returns a short count both at the end of the file and on an error; ferror tells them
  // apart, and only the error throws.
  const std::size_t got = std::fread(buffer.data() + offset, 1, count, file);
  // A folder opens on some systems; reading is where that shows.
  if (got < count && std::ferror(file)) Fail("Read", errno);
  return got;
}

void FileStream::Write(std::span<const std::uint8_t> buffer, std::size_t offset, std::size_t count) {
  std::FILE* file = Use("Write");
  CheckStreamRange("FileStream.Write", buffer.size(), offset, count);
  if (!CanWrite())
    throw std::logic_error("FileStream.Write: the stream was opened for reading only: " + path_.string());
  if (count == 0) return;
  Switch(Last::Write);
  errno = 0;
  if (std::fwrite(buffer.data() + offset, 1, count, file) != count) Fail("Write", errno);
}

void FileStream::Flush() {
  if (std::fflush(Use("Flush")) != 0) Fail("Flush", errno);
}

// release() empties file_ before the result is known, because fclose ends the FILE even when it
// fails; the destructor then has nothing to close a second time.
void FileStream::Close() {
  if (!file_) return;
  errno = 0;
  const int result = std::fclose(file_.release());
  if (result != 0) Fail("Close", errno);
}

}  // namespace engine
