#include "storage/file_system.h"

#include <filesystem>
#include <system_error>

#include "engine/log.h"
#include "storage/stdio_file.h"
#include "storage/unzip.h"

namespace fs = std::filesystem;

namespace {

[[noreturn]] void Fail(const char* operation, const std::string& path, std::errc code) {
  throw fs::filesystem_error(std::string("FileSystem.") + operation, path, std::make_error_code(code));
}

void Check(const char* operation, const std::string& path, const std::error_code& error) {
  if (error) throw fs::filesystem_error(std::string("FileSystem.") + operation, path, error);
}

}  // namespace

bool FileSystem::Exists(const std::string& path) {
  std::error_code error;
  fs::file_status status = fs::status(path, error);
  return !error && fs::exists(status) && !fs::is_directory(status);
}

void FileSystem::Delete(const std::string& path) {
  std::error_code error;
  fs::file_status status = fs::symlink_status(path, error);
  if (!fs::exists(status)) return;
  if (fs::is_directory(status)) Fail("Delete", path, std::errc::is_a_directory);
  fs::remove(path, error);
  Check("Delete", path, error);
}

void FileSystem::Move(const std::string& src, const std::string& dst) {
  std::error_code error;
  fs::file_status source = fs::status(src, error);
  if (!fs::exists(source)) Fail("Move", src, std::errc::no_such_file_or_directory);
  if (fs::is_directory(source)) Fail("Move", src, std::errc::is_a_directory);
  // A rename replaces an existing destination silently; the move must not.
  if (fs::exists(fs::symlink_status(dst, error))) {
    throw fs::filesystem_error("FileSystem.Move", src, dst, std::make_error_code(std::errc::file_exists));
  }
  fs::rename(src, dst, error);
  if (error) throw fs::filesystem_error("FileSystem.Move", src, dst, error);
}

engine::Bytes FileSystem::ReadAllBytes(const std::string& path) {
  return storage::ReadWholeFile(path, "FileSystem.ReadAllBytes");
}

// Writes a file beside the target, then renames it over the target: whoever reads the path, also after a
// crash, finds the old content or the whole new one, never a part.
void FileSystem::WriteAllBytes(const std::string& path, std::span<const std::uint8_t> bytes) {
  static std::uint64_t counter = 0;
  const std::string temporary = path + "." + std::to_string(++counter) + ".part";
  try {
    storage::StdioFile file(temporary, "wb", "FileSystem.WriteAllBytes");
    file.Write(bytes.data(), bytes.size());
    file.Close();
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) throw std::filesystem::filesystem_error("FileSystem.WriteAllBytes", path, error);
  } catch (...) {
    std::error_code ignored;
    std::filesystem::remove(temporary, ignored);
    throw;
  }
}

bool FileSystem::DirectoryExists(const std::string& path) {
  std::error_code error;
  return fs::is_directory(path, error);
}

void FileSystem::DirectoryCreate(const std::string& path) {
  std::error_code error;
  fs::create_directories(path, error);
  Check("DirectoryCreate", path, error);
  // An existing file of that name is not the folder that was asked for.
  if (!fs::is_directory(path, error)) Fail("DirectoryCreate", path, std::errc::not_a_directory);
}

void FileSystem::DirectoryDelete(const std::string& path, bool recursive) {
  std::error_code error;
  fs::file_status status = fs::symlink_status(path, error);
  if (!fs::exists(status)) Fail("DirectoryDelete", path, std::errc::no_such_file_or_directory);
  if (!fs::is_directory(status)) Fail("DirectoryDelete", path, std::errc::not_a_directory);
  if (recursive) {
    fs::remove_all(path, error);
  } else {
    fs::remove(path, error);
  }
  Check("DirectoryDelete", path, error);
}

void FileSystem::Unzip(const std::string& zipPath, const std::string& outputPath,
                       const UnzipCallback& callback) {
  ZipArchive::OpenFile(zipPath).ExtractTo(outputPath);
  if (callback) callback(true, "");
}

std::string FileSystem::GetPath(const std::string& path) {
  return path;
}

void FileSystem::Log(std::string_view log) {
  std::string line = "[Zerun][FileSystem] ";
  line += log;
  engine::Log::Info(line);
}
