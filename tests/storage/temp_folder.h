// A fresh folder per test below the system's temporary folder, removed with everything in it.
#pragma once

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
