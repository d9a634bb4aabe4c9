// The comparison of the catalogue with the code on the device: what to download, what to delete.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "update/catalogue.h"

namespace update {

// One code file to fetch: the object address, the module name, and the digest the file must have.
struct CodeDownload {
  std::string url;
  std::string fileName;
  std::string digest;
  bool operator==(const CodeDownload&) const = default;
};

// What the comparison found, each list in the catalogue's order.
struct CodeCheck {
  std::vector<CodeDownload> downloads;
  // Modules whose downloaded file must go, so that they load from the core archive again.
  std::vector<std::string> deletions;
};

// What the device holds of each module, asked by module name.
struct DeviceCode {
  // The stored setting named by the module: the digest of its downloaded file (empty when none).
  std::function<std::string(const std::string& module)> storedDigest;
  // Whether the downloaded file of the module exists.
  std::function<bool(const std::string& module)> downloadedExists;
};

// The module of a catalogue path: the path with every "scripts/" taken out.
std::string ModuleNameOf(std::string_view path);

// Walks the catalogue in its order, taking only paths that begin with "scripts/". A module is current
// in the core archive when the packaged digests name it with the catalogue's digest, or lack it and the
// catalogue's digest is empty: its downloaded file, if any, is to be deleted. Else it is current when its
// stored digest equals the catalogue's and its file exists. Else it is downloaded from
// `cdnFileUrlPrefix` followed by the digest.
CodeCheck CheckCodes(const Catalogue& catalogue, const Catalogue& packaged, std::string_view cdnFileUrlPrefix,
                     const DeviceCode& device);

}  // namespace update
