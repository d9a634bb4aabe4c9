// Builds small ZIP archives for tests with the same library the host reads them with.
#pragma once

#include <zip.h>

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
