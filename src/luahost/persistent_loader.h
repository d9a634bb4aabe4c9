// Finds a module among the code files the code update stored in the writable data folder.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>

#include "engine/bytes.h"

struct lua_State;

namespace luahost {

class LuaEnvironment;

// The candidate files of module `name`, in the order they are tried: "s/" + D(name),
// "manifests/" + D(name), then D of the name as a path ("a.b" -> "a/b.lua"); D is the name digest.
std::array<std::filesystem::path, 3> PersistentCandidates(const std::filesystem::path& writableDir,
                                                          const std::string& name);

// The unscrambled bytes of the first candidate that exists as a file, or nothing. Looks at each
// candidate on the disk, every time.
std::optional<engine::Bytes> LoadPersistentModule(const std::filesystem::path& writableDir,
                                                  const std::string& name);

// The same answers as LoadPersistentModule, for one environment's many requires: the three candidate
// folders are listed at the first lookup and listed again once anything may have changed files since
// (FileSystem::ChangeCount), so that a module that is not there costs no file-system call and one that
// is costs its read. A listed file that has gone meanwhile sends the lookup back to the disk.
class PersistentCodeFiles {
 public:
  explicit PersistentCodeFiles(std::filesystem::path writableDir);

  std::optional<engine::Bytes> Load(const std::string& name);
  // How often the folders were listed.
  int ListingCount() const { return listings_; }

 private:
  void List();
  // The first candidate of module `name` that the listings hold, or nothing.
  std::optional<std::filesystem::path> Find(const std::string& name) const;

  std::filesystem::path writableDir_;
  // Per candidate folder ("s", "manifests", the folder itself): the names of its files that could be
  // a name digest.
  std::array<std::unordered_set<std::string>, 3> files_;
  std::optional<std::uint64_t> listedAtChange_;
  int listings_ = 0;
};

// Adds the persistent loader over `writableDir` to `env`, with listings of its own. Lua's io.open in a
// writing mode, io.output with a file name, os.remove and os.rename count as file changes in `env`
// from then on, so that files Lua writes around the file system facade are found too.
void AddPersistentLoader(LuaEnvironment& env, const std::filesystem::path& writableDir);

}  // namespace luahost
