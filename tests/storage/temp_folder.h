// A fresh folder per test below the system's temporary folder, removed with everything in it.
#pragma once

#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "engine/bytes.h"
#include "support/temp_dir.h"

class TempFolder : public test_support::TempDir {
 public:
  std::string operator/(std::string_view relative) const { return (Path() / relative).string(); }
};

// A fresh folder on another file system than near, or none (an empty path) when there is no other.
class OtherFileSystem {
 public:
  explicit OtherFileSystem(const std::filesystem::path& near) {
    struct stat here {};
    if (::stat(near.c_str(), &here) != 0) return;
    for (const char* candidate : {"/dev/shm", "/run/shm", "/run/user"}) {
      std::string pattern = std::string(candidate) + "/zerun-test-XXXXXX";
      if (mkdtemp(pattern.data()) == nullptr) continue;
      struct stat there {};
      if (::stat(pattern.c_str(), &there) == 0 && there.st_dev != here.st_dev) {
        path_ = pattern;
        return;
      }
      std::filesystem::remove(pattern);
    }
  }
  ~OtherFileSystem() {
    std::error_code ignored;
    if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline engine::Bytes ToBytes(std::string_view text) {
  return engine::Bytes(text.begin(), text.end());
}

inline void WriteTestFile(const std::filesystem::path& path, std::string_view content) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

inline std::string ReadTestFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
