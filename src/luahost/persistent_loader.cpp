#include "luahost/persistent_loader.h"

#include <algorithm>

#include "storage/crypt.h"
#include "storage/file_system.h"

namespace luahost {

std::array<std::filesystem::path, 3> PersistentCandidates(const std::filesystem::path& writableDir,
                                                          const std::string& name) {
  std::string digest = Crypt::CryptSHA256String(name);
  std::string asPath = name;
  std::replace(asPath.begin(), asPath.end(), '.', '/');
  asPath += ".lua";
  return {writableDir / ("s/" + digest), writableDir / ("manifests/" + digest),
          writableDir / Crypt::CryptSHA256String(asPath)};
}

std::optional<engine::Bytes> LoadPersistentModule(const std::filesystem::path& writableDir,
                                                  const std::string& name) {
  for (const std::filesystem::path& candidate : PersistentCandidates(writableDir, name)) {
    if (!FileSystem::Exists(candidate.string())) continue;
    engine::Bytes bytes = FileSystem::ReadAllBytes(candidate.string());
    Crypt::CryptBytesInPlace(bytes);
    return bytes;
  }
  return std::nullopt;
}

}  // namespace luahost
