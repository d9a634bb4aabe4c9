// Whole files in and out for tests: sources, archives, outputs to compare.
#pragma once

#include <filesystem>
#include <string>

namespace test_support {

// Writes `text` as the whole file, making its folders first.
void WriteText(const std::filesystem::path& path, const std::string& text);
// The whole file; empty when it cannot be read.
std::string ReadText(const std::filesystem::path& path);

}  // namespace test_support
