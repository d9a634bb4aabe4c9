// Builds small ZIP archives for tests: with the same library the host reads them with, or by hand where
// the headers must lie.
#pragma once

#include <unistd.h>
#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/bytes.h"

struct ZipTestEntry {
  std::string name;  // a name ending in '/' is a folder entry
  std::string content;
  bool deflate = false;
};

inline void BuildZip(const std::filesystem::path& path, const std::vector<ZipTestEntry>& entries) {
  int code = 0;
  zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (archive == nullptr) throw std::runtime_error("test archive: cannot create " + path.string());
  for (const ZipTestEntry& entry : entries) {
    zip_int64_t index;
    if (!entry.name.empty() && entry.name.back() == '/') {
      index = zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
      index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
      if (index < 0) zip_source_free(source);
      if (index >= 0)
        zip_set_file_compression(archive, index, entry.deflate ? ZIP_CM_DEFLATE : ZIP_CM_STORE, 0);
    }
    if (index < 0) {
      std::string text = zip_strerror(archive);
      zip_discard(archive);
      throw std::runtime_error("test archive: cannot add " + entry.name + ": " + text);
    }
  }
  if (zip_close(archive) != 0) {
    std::string text = zip_strerror(archive);
    zip_discard(archive);
    throw std::runtime_error("test archive: cannot write " + path.string() + ": " + text);
  }
}

// One entry of an archive written by hand, with headers that may say what they like: the data is
// stored as given, under the sizes and checksum given.
struct RawZipEntry {
  std::string name;
  std::string data;                // the bytes as stored: raw deflate data when method is 8
  std::uint16_t method = 0;        // 0 stored, 8 deflated
  std::uint32_t crc = 0;           // of the uncompressed content
  std::uint64_t declaredSize = 0;  // the uncompressed size the headers claim
};

// The entry as the library would store it, with its true checksum and size.
inline RawZipEntry EntryAsStored(const std::string& name, const std::string& content, bool deflate) {
  const std::filesystem::path scratch =
      std::filesystem::temp_directory_path() / ("zerun-raw-" + std::to_string(::getpid()) + ".zip");
  BuildZip(scratch, {{name, content, deflate}});
  int code = 0;
  zip_t* archive = zip_open(scratch.c_str(), ZIP_RDONLY, &code);
  if (archive == nullptr) throw std::runtime_error("test archive: cannot reopen " + scratch.string());
  zip_stat_t stat;
  zip_stat_index(archive, 0, 0, &stat);
  RawZipEntry entry{name, std::string(stat.comp_size, '\0'), stat.comp_method, stat.crc, stat.size};
  zip_file_t* file = zip_fopen_index(archive, 0, ZIP_FL_COMPRESSED);
  zip_int64_t got = file == nullptr ? -1 : zip_fread(file, entry.data.data(), entry.data.size());
  if (file != nullptr) zip_fclose(file);
  zip_discard(archive);
  std::filesystem::remove(scratch);
  if (got != static_cast<zip_int64_t>(entry.data.size()))
    throw std::runtime_error("test archive: short read");
  return entry;
}

// A whole archive: local headers with their data, the central directory, its end record. Sizes past
// 32 bits go into ZIP64 extra fields; offsets and counts stay small.
inline std::string RawZip(const std::vector<RawZipEntry>& entries) {
  std::string out;
  auto put = [](std::string& to, std::uint64_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) to += static_cast<char>((value >> (8 * i)) & 0xff);
  };
  auto headerFields = [&](std::string& to, const RawZipEntry& entry, bool wide) {
    put(to, wide ? 45 : 20, 2);  // version needed
    put(to, 0, 2);               // flags
    put(to, entry.method, 2);
    put(to, 0, 2);     // time
    put(to, 0x21, 2);  // date: 1980-01-01
    put(to, entry.crc, 4);
    put(to, wide ? 0xffffffff : entry.data.size(), 4);
    put(to, wide ? 0xffffffff : entry.declaredSize, 4);
    put(to, entry.name.size(), 2);
    put(to, wide ? 20 : 0, 2);  // extra length
  };
  auto wideSizes = [&](std::string& to, const RawZipEntry& entry) {
    put(to, 0x0001, 2);
    put(to, 16, 2);
    put(to, entry.declaredSize, 8);
    put(to, entry.data.size(), 8);
  };
  std::string directory;
  for (const RawZipEntry& entry : entries) {
    const bool wide = entry.declaredSize >= 0xffffffff;
    const std::size_t offset = out.size();
    put(out, 0x04034b50, 4);
    headerFields(out, entry, wide);
    out += entry.name;
    if (wide) wideSizes(out, entry);
    out += entry.data;

    put(directory, 0x02014b50, 4);
    put(directory, 20, 2);  // made by
    headerFields(directory, entry, wide);
    put(directory, 0, 2);  // comment length
    put(directory, 0, 2);  // disk
    put(directory, 0, 2);  // internal attributes
    put(directory, 0, 4);  // external attributes
    put(directory, offset, 4);
    directory += entry.name;
    if (wide) wideSizes(directory, entry);
  }
  const std::size_t directoryOffset = out.size();
  out += directory;
  put(out, 0x06054b50, 4);
  put(out, 0, 2);
  put(out, 0, 2);
  put(out, entries.size(), 2);
  put(out, entries.size(), 2);
  put(out, directory.size(), 4);
  put(out, directoryOffset, 4);
  put(out, 0, 2);
  return out;
}
