// A folder of the system's temporary folder that lives as long as its owner.
#pragma once

#include <filesystem>
#include <string>

namespace host {

class TemporaryFolder {
 public:
  // A fresh folder named `prefix` and six random characters; throws std::runtime_error when it cannot.
  explicit TemporaryFolder(const std::string& prefix);
  // Removes the folder with everything in it.
  ~TemporaryFolder();
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;

  const std::filesystem::path& Path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace host
