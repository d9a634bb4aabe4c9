#include "storage/asset_bundle_memory_stream.h"

#include <utility>

#include "storage/bundle_scrambler.h"

AssetBundleMemoryStream::AssetBundleMemoryStream(engine::Bytes buffer)
    : MemoryStream(std::move(buffer)), KEY(storage::BundleKey()) {}

std::size_t AssetBundleMemoryStream::Read(std::span<std::uint8_t> array, std::size_t offset,
                                          std::size_t count) {
  return storage::ReadUnscrambled(
      "AssetBundleMemoryStream.Read", array, offset, count, KEY,
      [&](std::size_t at, std::size_t size) { return MemoryStream::Read(array, at, size); });
}
