#include "storage/asset_bundle_file_stream.h"

#include "config/build_settings.h"
#include "storage/bundle_scrambler.h"

const std::uint8_t AssetBundleFileStream::KEY = build_settings::storage::bundleKey;

AssetBundleFileStream::AssetBundleFileStream(const std::filesystem::path& path, engine::FileMode mode,
                                             engine::FileAccess access)
    : FileStream(path, mode, access) {}

AssetBundleFileStream::AssetBundleFileStream(const std::filesystem::path& path, engine::FileMode mode)
    : FileStream(path, mode) {}

std::size_t AssetBundleFileStream::Read(std::span<std::uint8_t> array, std::size_t offset,
                                        std::size_t count) {
  return storage::ReadUnscrambled(
      "AssetBundleFileStream.Read", array, offset, count, KEY,
      [&](std::size_t at, std::size_t size) { return FileStream::Read(array, at, size); });
}

void AssetBundleFileStream::Write(std::span<const std::uint8_t> array, std::size_t offset,
                                  std::size_t count) {
  storage::WriteScrambled(
      "AssetBundleFileStream.Write", array, offset, count, KEY,
      [&](std::span<const std::uint8_t> piece) { FileStream::Write(piece, 0, piece.size()); });
}
