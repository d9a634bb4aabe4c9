#include "storage/asset_bundle_file_stream.h"

#include <algorithm>

#include "config/build_settings.h"
#include "storage/bundle_scrambler.h"

namespace {
// Reads go in pieces that stay in the cache between the read and their unscrambling.
constexpr std::size_t kReadPiece = std::size_t{256} * 1024;
constexpr std::size_t kWritePiece = std::size_t{16} * 1024;
}  // namespace

const std::uint8_t AssetBundleFileStream::KEY = build_settings::storage::bundleKey;

AssetBundleFileStream::AssetBundleFileStream(const std::filesystem::path& path, engine::FileMode mode,
                                             engine::FileAccess access)
    : FileStream(path, mode, access) {}

AssetBundleFileStream::AssetBundleFileStream(const std::filesystem::path& path, engine::FileMode mode)
    : FileStream(path, mode) {}

// The pieces deliver together what one plain read of the whole range delivers: a plain read is short only
// at the end of the file. The range is checked first, so that a wrong one reads nothing, and the first
// piece is asked for even when count is 0, so that a stream without read access says so.
std::size_t AssetBundleFileStream::Read(std::span<std::uint8_t> array, std::size_t offset,
                                        std::size_t count) {
  engine::CheckStreamRange("AssetBundleFileStream.Read", array.size(), offset, count);
  std::size_t done = 0;
  do {
    const std::size_t want = std::min(count - done, kReadPiece);
    const std::size_t got = FileStream::Read(array, offset + done, want);
    storage::XorWithKey(array.subspan(offset + done, got), KEY);
    done += got;
    if (got < want) break;
  } while (done < count);
  return done;
}

// Scrambled a piece at a time into a buffer of its own: the caller's array stays as it was.
void AssetBundleFileStream::Write(std::span<const std::uint8_t> array, std::size_t offset,
                                  std::size_t count) {
  engine::CheckStreamRange("AssetBundleFileStream.Write", array.size(), offset, count);
  std::uint8_t piece[kWritePiece];
  std::size_t done = 0;
  do {
    const std::size_t size = std::min(count - done, kWritePiece);
    storage::XorCopy(array.data() + offset + done, piece, size, KEY);
    FileStream::Write(std::span<const std::uint8_t>(piece, size), 0, size);
    done += size;
  } while (done < count);
}
