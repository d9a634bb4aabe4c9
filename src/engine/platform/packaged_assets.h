// The packaged-assets reader: existence tests and whole-file reads inside the packaged assets folder.
#pragma once

#include <filesystem>
#include <string_view>

#include "engine/bytes.h"

namespace engine {

// Paths are relative to the packaged assets folder, with '/' between parts; leading slashes are
// allowed ("/a/x.bundle" is "a/x.bundle"). A path that would name something outside the folder
// ("..", a root or drive, a NUL) is refused with std::invalid_argument by both operations.
class PackagedAssets {
 public:
  explicit PackagedAssets(std::filesystem::path root);

  // The reader over Application::PackagedAssetsPath(), following later Configure calls.
  static PackagedAssets& Instance();

  // True for a regular file; false for a missing file or a folder.
  bool Exists(std::string_view path) const;
  // Throws std::runtime_error naming the path when there is no such file or it cannot be read.
  Bytes ReadAll(std::string_view path) const;

  const std::filesystem::path& Root() const { return root_; }

 private:
  std::filesystem::path Resolve(std::string_view path) const;

  std::filesystem::path root_;
};

}  // namespace engine
