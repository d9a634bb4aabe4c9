// ZipArchive: a read-only ZIP archive opened from a file or from memory, and its extraction into a folder.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/bytes.h"
#include "engine/unique_handle.h"

struct zip;

// What one archive may unpack to. The sizes an archive declares are checked against these when it is
// opened, and what is then read is held to what was declared, so a header that lies costs neither
// memory nor disk. A setting of the running host: the defaults serve the host's own archives (the core
// archive of Lua code, zipped downloads, archives that Lua unpacks); a tool or a test may set others
// before it opens archives.
struct ZipLimits {
  // One entry, which a read holds whole in memory (a module of the core archive, a downloaded file).
  std::uint64_t maxEntrySize = std::uint64_t{256} << 20;
  // All entries together: what one extraction may write.
  std::uint64_t maxTotalSize = std::uint64_t{1} << 30;
  // All entries together against the archive's own size, once they pass 1 MiB. Text deflates 3 to 10
  // times and scrambled text less; a bomb of zeros deflates about 1000 times.
  std::uint64_t maxRatio = 100;
};

class ZipArchive {
 public:
  static const ZipLimits& Limits();
  static void SetLimits(const ZipLimits& limits);

  // Both openers refuse an archive whose declared sizes pass the limits.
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
  // The uncompressed content; out is reused so that a loader reading many entries allocates rarely. It
  // grows with what is read, never by what the entry declares, and an entry that is longer or shorter
  // than it declares fails.
  void Read(std::size_t index, engine::Bytes& out) const;

  // Extracts every entry below outputPath, creating it and the entries' folders. Entries are checked
  // before anything is written: a name that is absolute, holds a backslash or a ".." component, a name
  // that appears twice, and a target that a symbolic link would lead outside outputPath are refused;
  // so is a target that already exists, for nothing is overwritten. The entries are unpacked into a
  // fresh folder of their own and moved into place at the end, so that a failure anywhere leaves the
  // output as it was.
  void ExtractTo(const std::filesystem::path& outputPath) const;

  const std::string& Origin() const { return origin_; }

 private:
  ZipArchive(zip* archive, std::unique_ptr<engine::Bytes> buffer, std::string origin,
             std::uint64_t archiveSize);
  [[noreturn]] void Fail(std::string_view what) const;
  void CheckDeclaredSizes() const;
  std::uint64_t DeclaredSize(std::size_t index, const std::string& name) const;
  void ExtractEntry(std::size_t index, const std::string& name, const std::filesystem::path& staged,
                    const std::filesystem::path& target, engine::Bytes& chunk) const;

  static void Discard(zip* archive) noexcept;

  // Memory archives read from this buffer; declared first, so that it outlives archive_.
  std::unique_ptr<engine::Bytes> buffer_;
  engine::UniqueHandle<zip, &Discard> archive_;
  std::string origin_;
  std::uint64_t archiveSize_ = 0;
};

// True when the entry name stays below the folder it is extracted into.
bool IsSafeZipEntryName(std::string_view name);
