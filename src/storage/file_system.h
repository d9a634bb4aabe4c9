// FileSystem: the file operations that the code update, the module loaders, downloads and Lua use.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "engine/bytes.h"

// Every operation forwards to the platform's file operation of the same meaning; failures reach the
// caller as exceptions naming the operation, the path and the system's reason, never as a result. A
// path holding a NUL byte is refused by every operation but GetPath.
class FileSystem {
 public:
  using UnzipCallback = std::function<void(bool, const std::string&)>;

  FileSystem() = delete;

  // A file, not a folder.
  static bool Exists(const std::string& path);
  // A missing file is no error; a folder is, and so is a file that cannot be looked at or removed.
  static void Delete(const std::string& path);
  // Fails when the destination exists. Across file systems the file is copied, flushed, and only then
  // removed from its source.
  static void Move(const std::string& src, const std::string& dst);
  static engine::Bytes ReadAllBytes(const std::string& path);
  // Creates the file or replaces its whole content, atomically and flushed (a crash or a power cut
  // leaves the old content or the new, never a part); the folder must exist. A symbolic link is
  // written through to where it leads; a replaced file keeps its permissions, and one that may not be
  // written is not replaced.
  static void WriteAllBytes(const std::string& path, std::span<const std::uint8_t> bytes);
  static bool DirectoryExists(const std::string& path);
  // Creates every missing parent too; an existing folder is no error.
  static void DirectoryCreate(const std::string& path);
  // Without recursive the folder must be empty.
  static void DirectoryDelete(const std::string& path, bool recursive);
  // Extracts the whole archive without overwriting anything, then calls callback(true, "") once.
  // On an error the callback is not called.
  static void Unzip(const std::string& zipPath, const std::string& outputPath, const UnzipCallback& callback);
  static std::string GetPath(const std::string& path);
  static void Log(std::string_view log);

  // Goes up with every operation above that may create, replace, move or remove a file or a folder,
  // whether it succeeds or not, so that a list of a folder's files can tell that it may be stale.
  // Unzip counts before its callback runs.
  static std::uint64_t ChangeCount() noexcept;
  // For writers that go around this facade (a file pack's Save, Lua's io library).
  static void NoteChange() noexcept;
};
