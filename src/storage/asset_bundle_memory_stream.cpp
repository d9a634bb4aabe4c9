/*
 * Unscrambles bundle bytes while they are read: the constructor takes the shared key, and Deliver
 * XORs during the copy.
 */
#include "storage/asset_bundle_memory_stream.h"

#include <utility>

#include "storage/bundle_scrambler.h"

AssetBundleMemoryStream::AssetBundleMemoryStream(engine::Bytes buffer)
    : MemoryStream(std::move(buffer)), KEY(storage::BundleKey()) {}

void AssetBundleMemoryStream::Deliver(const std::uint8_t* from, std::uint8_t* to, std::size_t size) const {
  storage::XorCopy(from, to, size, KEY);
}
