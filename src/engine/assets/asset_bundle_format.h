// The file format of the engine's asset bundles, written by the build tools and read by AssetBundle.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/stream.h"
#include "engine/bytes.h"

namespace engine {

// A bundle is a header, a table of its assets, then their data, little-endian throughout:
//   4 bytes   "ZRAB"
//   2         format version, 1
//   2         name length N, 1 to 1024; N bytes, the bundle's name in UTF-8
//   4         asset count C, up to 65536
//   C times:  2 name length L, 1 to 1024; L bytes, the asset's name; 4 data length D
//   the data of every asset, back to back, in the table's order
// Names are unique within a bundle; the bundle's name is what tells two bundles apart once loaded.
namespace asset_bundle_format {
inline constexpr char kMagic[4] = {'Z', 'R', 'A', 'B'};
inline constexpr std::uint16_t kVersion = 1;
inline constexpr std::size_t kMaxNameLength = 1024;
inline constexpr std::uint32_t kMaxAssets = 65536;
}  // namespace asset_bundle_format

struct AssetBundleEntry {
  std::string name;
  Bytes data;
};

// The bytes of a bundle; throws std::invalid_argument for a name that is empty or too long, too many
// assets, an asset name given twice or data of 4 GiB or more.
Bytes EncodeAssetBundle(std::string_view name, const std::vector<AssetBundleEntry>& assets);

// What is wrong with data that was to be a bundle.
class AssetBundleFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct AssetBundleTable {
  struct Asset {
    std::string name;
    std::int64_t offset;  // from the start of the bundle
    std::uint32_t size;
  };
  std::string name;
  std::vector<Asset> assets;
  std::int64_t size;  // of the whole bundle
};

// Reads the header and the table from the stream's position, which is the start of the bundle, and
// checks that the data of every asset lies inside the stream. Throws AssetBundleFormatError saying
// what is wrong; errors of the stream itself pass through.
AssetBundleTable ReadAssetBundleTable(Stream& stream);

}  // namespace engine
