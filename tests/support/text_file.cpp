/*
 * Reads and writes whole files through streams in binary mode, so line endings and zero bytes pass
 * unchanged and comparisons are byte for byte.
 */
#include "support/text_file.h"

#include <fstream>
#include <iterator>

namespace test_support {

void WriteText(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace test_support
