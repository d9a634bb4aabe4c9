#include "storage/file_system.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <optional>
#include <system_error>

#include "engine/log.h"
#include "storage/stdio_file.h"
#include "storage/unzip.h"

namespace fs = std::filesystem;

namespace {

std::atomic<std::uint64_t> changeCount{0};

// Counts a change when the operation ends, also when it fails part way.
struct CountsAsChange {
  CountsAsChange() = default;
  CountsAsChange(const CountsAsChange&) = delete;
  CountsAsChange& operator=(const CountsAsChange&) = delete;
  ~CountsAsChange() { FileSystem::NoteChange(); }
};

[[noreturn]] void Fail(const char* operation, const fs::path& path, const std::error_code& error) {
  throw fs::filesystem_error(std::string("FileSystem.") + operation, path, error);
}

[[noreturn]] void Fail(const char* operation, const fs::path& path, std::errc code) {
  Fail(operation, path, std::make_error_code(code));
}

// The error of the system call just made, taken before anything else can change it.
std::error_code LastError() {
  return std::error_code(errno, std::generic_category());
}

void Check(const char* operation, const fs::path& path, const std::error_code& error) {
  if (error) Fail(operation, path, error);
}

void CheckPath(const char* operation, const fs::path& path) {
  storage::CheckPath(std::string("FileSystem.") + operation, path);
}

// The status of what the path names. Only a missing file answers not_found; any other failure to look
// (a folder that may not be searched, say) is an error of its own and must not read as "missing".
fs::file_status LookUp(const char* operation, const fs::path& path, bool followLinks) {
  std::error_code error;
  fs::file_status status = followLinks ? fs::status(path, error) : fs::symlink_status(path, error);
  if (status.type() == fs::file_type::not_found) return status;
  Check(operation, path, error);
  return status;
}

// The file that writing to path writes to: a symbolic link is followed to where it leads, so that the
// link stays a link.
fs::path FinalTarget(const char* operation, const fs::path& path) {
  fs::path target = path;
  for (int hops = 0; fs::is_symlink(LookUp(operation, target, false)); ++hops) {
    if (hops == 40) Fail(operation, path, std::errc::too_many_symbolic_link_levels);
    std::error_code error;
    fs::path next = fs::read_symlink(target, error);
    Check(operation, path, error);
    target = next.is_absolute() ? next : target.parent_path() / next;
  }
  return target;
}

fs::path TemporaryBeside(const fs::path& target) {
  static std::uint64_t counter = 0;
  fs::path temporary = target;
  temporary += fmt::format(".{}-{}.part", ::getpid(), ++counter);
  return temporary;
}

// Writes a new file beside target through fill, flushes it, renames it to target and flushes the
// folder, so that target appears or is replaced whole, also across a power cut; errors name shown.
// mode gives the new file the permissions of what it replaces. The temporary file never outlives the
// call.
void ReplaceDurably(const fs::path& target, const fs::path& shown, const char* operation,
                    std::optional<unsigned> mode, const std::function<void(storage::StdioFile&)>& fill,
                    const std::function<void()>& beforeRename = {}) {
  const std::string what = std::string("FileSystem.") + operation;
  const fs::path temporary = TemporaryBeside(target);
  try {
    storage::StdioFile file(temporary, "wb", what, shown);
    fill(file);
    if (mode) file.SetMode(*mode);
    file.Sync();
    file.Close();
    if (beforeRename) beforeRename();
    std::error_code error;
    fs::rename(temporary, target, error);
    Check(operation, shown, error);
  } catch (...) {
    std::error_code ignored;
    fs::remove(temporary, ignored);
    throw;
  }
  storage::SyncFolder(target.parent_path(), what, shown);
}

void CopyContent(storage::StdioFile& from, storage::StdioFile& to) {
  engine::Bytes chunk(std::size_t{64} * 1024);
  while (std::size_t got = from.Read(chunk.data(), chunk.size())) to.Write(chunk.data(), got);
}

// Across file systems no rename can move a file: it is copied beside the destination, flushed and
// renamed into place, so the destination appears whole or not at all, and the source is removed only
// once the copy is safe. A source that cannot be removed takes the copy back out: a move either
// happens or fails.
void MoveAcrossFileSystems(const fs::path& src, const fs::path& dst) {
  const char* operation = "Move";
  std::error_code error;
  if (fs::is_symlink(LookUp(operation, src, false))) {
    fs::copy_symlink(src, dst, error);
    Check(operation, dst, error);
  } else {
    struct stat source {};
    if (::stat(src.c_str(), &source) != 0) {
      const std::error_code error = LastError();
      Fail(operation, src, error);
    }
    storage::StdioFile in(src, "rb", "FileSystem.Move");
    ReplaceDurably(
        dst, dst, "Move", source.st_mode & 07777, [&](storage::StdioFile& out) { CopyContent(in, out); },
        [&] {
          if (fs::exists(LookUp(operation, dst, false))) {
            throw fs::filesystem_error("FileSystem.Move", src, dst,
                                       std::make_error_code(std::errc::file_exists));
          }
        });
  }
  fs::remove(src, error);
  if (error) {
    std::error_code ignored;
    fs::remove(dst, ignored);
    Fail(operation, src, error);
  }
}

}  // namespace

bool FileSystem::Exists(const std::string& path) {
  CheckPath("Exists", path);
  std::error_code error;
  fs::file_status status = fs::status(path, error);
  return !error && fs::exists(status) && !fs::is_directory(status);
}

void FileSystem::Delete(const std::string& path) {
  CheckPath("Delete", path);
  CountsAsChange change;
  fs::file_status status = LookUp("Delete", path, false);
  if (!fs::exists(status)) return;
  if (fs::is_directory(status)) Fail("Delete", path, std::errc::is_a_directory);
  std::error_code error;
  fs::remove(path, error);
  Check("Delete", path, error);
}

void FileSystem::Move(const std::string& src, const std::string& dst) {
  CheckPath("Move", src);
  CheckPath("Move", dst);
  CountsAsChange change;
  fs::file_status source = LookUp("Move", src, true);
  if (!fs::exists(source)) Fail("Move", src, std::errc::no_such_file_or_directory);
  if (fs::is_directory(source)) Fail("Move", src, std::errc::is_a_directory);
  // A rename replaces an existing destination silently; the move must not.
  if (fs::exists(LookUp("Move", dst, false))) {
    throw fs::filesystem_error("FileSystem.Move", src, dst, std::make_error_code(std::errc::file_exists));
  }
  std::error_code error;
  fs::rename(src, dst, error);
  if (error == std::errc::cross_device_link) {
    MoveAcrossFileSystems(src, dst);
  } else if (error) {
    throw fs::filesystem_error("FileSystem.Move", src, dst, error);
  }
}

engine::Bytes FileSystem::ReadAllBytes(const std::string& path) {
  return storage::ReadWholeFile(path, "FileSystem.ReadAllBytes");
}

// Writes a file beside the target, flushes it, renames it over the target and flushes the folder:
// whoever reads the path, also after a crash or a power cut, finds the old content or the whole new
// one, never a part. The replaced file's permissions carry over, and a file that could not be written
// in place (read-only, say) is not replaced either.
void FileSystem::WriteAllBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
  const char* operation = "WriteAllBytes";
  CheckPath(operation, path);
  CountsAsChange change;
  const fs::path target = FinalTarget(operation, path);
  struct stat old {};
  const bool replacing = ::stat(target.c_str(), &old) == 0;
  if (!replacing) {
    const std::error_code error = LastError();
    if (error != std::errc::no_such_file_or_directory) Fail(operation, path, error);
  }
  if (replacing && S_ISDIR(old.st_mode)) Fail(operation, path, std::errc::is_a_directory);
  if (replacing && ::access(target.c_str(), W_OK) != 0) {
    const std::error_code error = LastError();
    Fail(operation, path, error);
  }

  ReplaceDurably(target, path, operation,
                 replacing ? std::optional<unsigned>(old.st_mode & 07777) : std::nullopt,
                 [&](storage::StdioFile& file) { file.Write(bytes.data(), bytes.size()); });
}

bool FileSystem::DirectoryExists(const std::string& path) {
  CheckPath("DirectoryExists", path);
  std::error_code error;
  return fs::is_directory(path, error);
}

void FileSystem::DirectoryCreate(const std::string& path) {
  CheckPath("DirectoryCreate", path);
  CountsAsChange change;
  std::error_code error;
  fs::create_directories(path, error);
  Check("DirectoryCreate", path, error);
  // An existing file of that name is not the folder that was asked for.
  if (!fs::is_directory(path, error)) Fail("DirectoryCreate", path, std::errc::not_a_directory);
}

void FileSystem::DirectoryDelete(const std::string& path, bool recursive) {
  CheckPath("DirectoryDelete", path);
  CountsAsChange change;
  fs::file_status status = LookUp("DirectoryDelete", path, false);
  if (!fs::exists(status)) Fail("DirectoryDelete", path, std::errc::no_such_file_or_directory);
  if (!fs::is_directory(status)) Fail("DirectoryDelete", path, std::errc::not_a_directory);
  std::error_code error;
  if (recursive) {
    fs::remove_all(path, error);
  } else {
    fs::remove(path, error);
  }
  Check("DirectoryDelete", path, error);
}

void FileSystem::Unzip(const std::string& zipPath, const std::string& outputPath,
                       const UnzipCallback& callback) {
  CheckPath("Unzip", zipPath);
  CheckPath("Unzip", outputPath);
  {
    CountsAsChange change;
    ZipArchive::OpenFile(zipPath).ExtractTo(outputPath);
  }
  if (callback) callback(true, "");
}

std::uint64_t FileSystem::ChangeCount() noexcept {
  return changeCount.load(std::memory_order_acquire);
}

void FileSystem::NoteChange() noexcept {
  changeCount.fetch_add(1, std::memory_order_acq_rel);
}

std::string FileSystem::GetPath(const std::string& path) {
  return path;
}

void FileSystem::Log(std::string_view log) {
  std::string line = "[Zerun][FileSystem] ";
  line += log;
  engine::Log::Info(line);
}
