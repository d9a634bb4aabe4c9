/*
 * Compares each script entry of the catalogue with the packaged digests first and the device
 * second, asking the device through callbacks, so nothing here touches files or settings itself.
 */
#include "update/code_check.h"

namespace update {

namespace {

constexpr std::string_view kScripts = "scripts/";

}  // namespace

std::string ModuleNameOf(std::string_view path) {
  std::string name;
  name.reserve(path.size());
  // Copies the text between matches: "scripts/a/scripts/b" gives "a/b", and a path without a match
  // comes back whole.
  for (std::size_t at = 0; at < path.size();) {
    const std::size_t next = path.find(kScripts, at);
    if (next == std::string_view::npos) {
      name.append(path.substr(at));
      break;
    }
    name.append(path.substr(at, next - at));
    at = next + kScripts.size();
  }
  return name;
}

CodeCheck CheckCodes(const Catalogue& catalogue, const Catalogue& packaged, std::string_view cdnFileUrlPrefix,
                     const DeviceCode& device) {
  CodeCheck check;
  for (const Catalogue::Entry& entry : catalogue) {
    if (!std::string_view(entry.path).starts_with(kScripts)) continue;
    std::string name = ModuleNameOf(entry.path);
    const std::string* packagedDigest = packaged.Find(name);
    const bool packagedCurrent = packagedDigest ? *packagedDigest == entry.digest : entry.digest.empty();
    if (packagedCurrent) {
      if (device.downloadedExists(name)) check.deletions.push_back(std::move(name));
      continue;
    }
    // A stored digest alone is not enough, since the setting can outlive its file.
    if (device.storedDigest(name) == entry.digest && device.downloadedExists(name)) continue;
    check.downloads.push_back(
        CodeDownload{std::string(cdnFileUrlPrefix) + entry.digest, std::move(name), entry.digest});
  }
  return check;
}

}  // namespace update
