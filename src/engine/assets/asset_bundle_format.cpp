/*
 * Turns a bundle into bytes and reads its header and table back from a stream, leaving the asset
 * data unread. Writer and reader step through the fields in the same order, so a field changed in
 * one has to change in the other. Offsets are not stored: the reader derives them by adding up the
 * sizes, which is why it counts the bytes it takes. Both sides enforce the same limits on names
 * and counts, the writer with std::invalid_argument, the reader with AssetBundleFormatError.
 */
#include "engine/assets/asset_bundle_format.h"

#include <fmt/format.h>

#include <array>
#include <cstring>
#include <limits>
#include <set>
#include <string_view>

namespace engine {

namespace {

namespace format = asset_bundle_format;

// Lowest byte first: 0x1234 in 2 bytes gives 34 12. Bits above the given width are dropped
// silently, so callers bound the value beforehand.
void PutUnsigned(Bytes& out, std::uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutName(Bytes& out, std::string_view name, std::string_view what) {
  if (name.empty() || name.size() > format::kMaxNameLength) {
    throw std::invalid_argument(fmt::format("asset bundle: {} '{}' must have 1 to {} bytes, not {}", what,
                                            name, format::kMaxNameLength, name.size()));
  }
  PutUnsigned(out, name.size(), 2);
  out.insert(out.end(), name.begin(), name.end());
}

// Reads exactly what the table needs; the end of the data inside the table is a format error.
class TableReader {
 public:
  explicit TableReader(Stream& stream) : stream_(stream) {}

  // A short read is continued where it stopped; only a read of 0 bytes counts as the end. read_
  // grows once the whole range is filled.
  void Fill(std::uint8_t* out, std::size_t size, std::string_view what) {
    std::span<std::uint8_t> target(out, size);
    std::size_t done = 0;
    while (done < size) {
      const std::size_t got = stream_.Read(target, done, size - done);
      if (got == 0) throw AssetBundleFormatError(fmt::format("the data ends inside {}", what));
      done += got;
    }
    read_ += static_cast<std::int64_t>(size);
  }

  // Takes at most 8 bytes, the size of raw. The bytes are folded from the last one down: 34 12
  // gives 0x12, then 0x1234.
  std::uint64_t Unsigned(int bytes, std::string_view what) {
    std::array<std::uint8_t, 8> raw{};
    Fill(raw.data(), static_cast<std::size_t>(bytes), what);
    std::uint64_t value = 0;
    for (int i = bytes - 1; i >= 0; --i) value = (value << 8) | raw[static_cast<std::size_t>(i)];
    return value;
  }

  std::string Name(std::string_view what) {
    const auto length = static_cast<std::size_t>(Unsigned(2, what));
    if (length == 0 || length > format::kMaxNameLength) {
      throw AssetBundleFormatError(
          fmt::format("{} has a length of {} bytes, not 1 to {}", what, length, format::kMaxNameLength));
    }
    std::string name(length, '\0');
    Fill(reinterpret_cast<std::uint8_t*>(name.data()), length, what);
    return name;
  }

  std::int64_t Read() const { return read_; }

 private:
  Stream& stream_;
  std::int64_t read_ = 0;
};

}  // namespace

Bytes EncodeAssetBundle(std::string_view name, const std::vector<AssetBundleEntry>& assets) {
  if (assets.size() > format::kMaxAssets) {
    throw std::invalid_argument(fmt::format("asset bundle '{}': {} assets, more than the {} a bundle holds",
                                            name, assets.size(), format::kMaxAssets));
  }
  Bytes out(std::begin(format::kMagic), std::end(format::kMagic));
  PutUnsigned(out, format::kVersion, 2);
  PutName(out, name, "the name");
  PutUnsigned(out, assets.size(), 4);
  // Views into the caller's entries, which outlive the set, so no name is copied.
  std::set<std::string_view> seen;
  std::size_t dataSize = 0;
  // The table goes out first, with the sizes alone; the data follows in a second pass that must
  // keep this order, or the derived offsets would point at the wrong assets.
  for (const AssetBundleEntry& asset : assets) {
    if (!seen.insert(asset.name).second) {
      throw std::invalid_argument(
          fmt::format("asset bundle '{}': the asset '{}' is given twice", name, asset.name));
    }
    if (asset.data.size() > std::numeric_limits<std::uint32_t>::max()) {
      throw std::invalid_argument(
          fmt::format("asset bundle '{}': the asset '{}' has 4 GiB or more", name, asset.name));
    }
    PutName(out, asset.name, "the asset name");
    PutUnsigned(out, asset.data.size(), 4);
    dataSize += asset.data.size();
  }
  out.reserve(out.size() + dataSize);
  for (const AssetBundleEntry& asset : assets) out.insert(out.end(), asset.data.begin(), asset.data.end());
  return out;
}

// The bundle may start anywhere in the stream, and a caller adds that start to an asset's offset
// to find it. On success the stream is left at the first data byte.
AssetBundleTable ReadAssetBundleTable(Stream& stream) {
  const std::int64_t start = stream.Position();
  const std::int64_t available = stream.Length() - start;
  TableReader in(stream);
  std::array<std::uint8_t, 4> magic{};
  in.Fill(magic.data(), magic.size(), "the header");
  if (std::memcmp(magic.data(), format::kMagic, magic.size()) != 0) {
    throw AssetBundleFormatError("the data does not start as an asset bundle does");
  }
  const auto version = static_cast<std::uint16_t>(in.Unsigned(2, "the header"));
  if (version != format::kVersion) {
    throw AssetBundleFormatError(fmt::format("the bundle has format version {}; this engine reads version {}",
                                             version, format::kVersion));
  }
  AssetBundleTable table;
  table.name = in.Name("the bundle's name");
  const auto count = static_cast<std::uint32_t>(in.Unsigned(4, "the asset count"));
  if (count > format::kMaxAssets) {
    throw AssetBundleFormatError(fmt::format("the bundle claims {} assets, more than the {} a bundle holds",
                                             count, format::kMaxAssets));
  }
  // Holds its own copies of the names, since each asset is moved into the table while the set is
  // still in use.
  std::set<std::string> seen;
  std::int64_t dataSize = 0;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::string what = fmt::format("the table entry {}", i);
    AssetBundleTable::Asset asset;
    asset.name = in.Name(what);
    asset.size = static_cast<std::uint32_t>(in.Unsigned(4, what));
    if (!seen.insert(asset.name).second) {
      throw AssetBundleFormatError(fmt::format("the asset '{}' is in the table twice", asset.name));
    }
    // The table's length is known only after its last entry. With a 1-byte bundle name and assets
    // x (3 bytes) and y (5 bytes), the table takes 13 + 7 + 7 = 27 bytes, so offsets 0 and 3
    // become 27 and 30, and the whole size is 35.
    asset.offset = dataSize;  // from the end of the table, for now
    dataSize += asset.size;
    table.assets.push_back(std::move(asset));
  }
  const std::int64_t tableSize = in.Read();
  for (AssetBundleTable::Asset& asset : table.assets) asset.offset += tableSize;
  table.size = tableSize + dataSize;
  // At most 65536 sizes below 4 GiB add up to less than 2^48, so the sums cannot overflow. Further
  // bytes after the bundle are accepted.
  if (table.size > available) {
    throw AssetBundleFormatError(fmt::format("the table names {} bytes of data, but only {} follow it",
                                             dataSize, available - tableSize));
  }
  return table;
}

}  // namespace engine
