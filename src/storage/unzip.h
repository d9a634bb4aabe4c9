// ZipArchive: a read-only ZIP archive opened from a file or from memory, and its extraction into a folder.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/bytes.h"
#include "engine/unique_handle.h"

struct zip;

class ZipArchive {
 public:
  static ZipArchive OpenFile(const std::filesystem::path& path);
  // The archive keeps the buffer for as long as it lives; origin names it in error messages.
  static ZipArchive OpenMemory(engine::Bytes data, std::string origin = "ZIP archive in memory");

  ZipArchive(ZipArchive&& other) noexcept;
  ZipArchive& operator=(ZipArchive&& other) noexcept;
  ~ZipArchive();

  std::size_t EntryCount() const;
  std::string EntryName(std::size_t index) const;
  // Folder entries are those whose name ends in '/'.
  bool IsFolder(std::size_t index) const;
  std::optional<std::size_t> Find(std::string_view name) const;
  // The uncompressed content; out is reused so that a loader reading many entries allocates rarely.
  void Read(std::size_t index, engine::Bytes& out) const;

  // Extracts every entry below outputPath, creating it and the entries' folders. Entry names are
  // checked before anything is written: a name that is absolute, holds a backslash or a ".."
  // component is refused. An entry whose target already exists is an error; nothing is overwritten.
  void ExtractTo(const std::filesystem::path& outputPath) const;

  const std::string& Origin() const { return origin_; }

 private:
  ZipArchive(zip* archive, std::unique_ptr<engine::Bytes> buffer, std::string origin);
  [[noreturn]] void Fail(std::string_view what) const;
  void ExtractEntry(std::size_t index, const std::filesystem::path& target, engine::Bytes& chunk) const;

  static void Discard(zip* archive) noexcept;

  // Memory archives read from this buffer; declared first, so that it outlives archive_.
  std::unique_ptr<engine::Bytes> buffer_;
  engine::UniqueHandle<zip, &Discard> archive_;
  std::string origin_;
};

// True when the entry name stays below the folder it is extracted into.
bool IsSafeZipEntryName(std::string_view name);
