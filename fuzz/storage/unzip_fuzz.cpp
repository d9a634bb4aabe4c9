// Extracts arbitrary bytes, taken as a ZIP archive, into a fresh folder. Extraction may succeed or
// throw, but whatever it does nothing may appear outside that folder, nothing inside it may be other
// than a plain file or folder, and a success must have written every file entry.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "storage/unzip.h"

namespace fs = std::filesystem;

namespace {

// The process's own folder under the temporary folder, removed at exit. Each input extracts into
// "run/out" below it, so that an entry climbing one level would show up beside "out".
class Sandbox {
 public:
  Sandbox() : root_(fs::temp_directory_path() / ("zerun-unzip-fuzz-" + std::to_string(::getpid()))) {
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  ~Sandbox() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  const fs::path& Root() const { return root_; }

 private:
  fs::path root_;
};

[[noreturn]] void Fault(const std::string& what, const fs::path& path) {
  std::fprintf(stderr, "unzip_fuzz: %s: %s\n", what.c_str(), path.c_str());
  std::abort();
}

bool Inside(const fs::path& path, const fs::path& folder) {
  return std::mismatch(folder.begin(), folder.end(), path.begin(), path.end()).first == folder.end();
}

bool Exists(const fs::path& path) {
  std::error_code error;
  return fs::exists(fs::symlink_status(path, error));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const Sandbox sandbox;
  std::optional<ZipArchive> archive;
  try {
    archive.emplace(ZipArchive::OpenMemory(engine::Bytes(data, data + size), "fuzzed archive"));
  } catch (const std::exception&) {
    return 0;
  }

  const fs::path run = sandbox.Root() / "run";
  const fs::path out = run / "out";
  fs::create_directory(run);

  // Where each entry would land if its name were taken as written, for those that point outside the
  // output folder at something that does not exist yet: none of them may exist afterwards.
  std::vector<std::string> names;
  std::vector<fs::path> outside;
  for (std::size_t i = 0; i < archive->EntryCount(); ++i) {
    try {
      names.push_back(archive->EntryName(i));
    } catch (const std::exception&) {
      continue;
    }
    const fs::path target = (out / names.back()).lexically_normal();
    if (!Inside(target, out) && !Exists(target)) outside.push_back(target);
  }

  bool extracted = true;
  try {
    archive->ExtractTo(out);
  } catch (const std::exception&) {
    extracted = false;
  }

  for (const fs::path& target : outside) {
    if (Exists(target)) Fault("an entry was written outside the output folder", target);
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(run)) {
    if (entry.path() != out) Fault("something appeared beside the output folder", entry.path());
  }
  if (Exists(out)) {
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(out)) {
      const fs::file_status status = entry.symlink_status();
      if (!fs::is_regular_file(status) && !fs::is_directory(status)) {
        Fault("extraction made something other than a file or folder", entry.path());
      }
    }
  }
  if (extracted) {
    for (const std::string& name : names) {
      const fs::path target = out / fs::path(name).relative_path();
      if (!Exists(target)) Fault("extraction succeeded without writing an entry", target);
    }
  }

  fs::remove_all(run);
  return 0;
}
