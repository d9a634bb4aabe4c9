// AssetBundleMemoryStream: a memory stream over scrambled bytes that unscrambles what it reads, for
// bundles read from the packaged assets.
#pragma once

#include <cstdint>

#include "engine/assets/memory_stream.h"

// Reads deliver exactly what a plain memory stream over the same bytes would, each delivered byte XORed
// with KEY (in the same pass as the copy). Writes, seeking and lengths are the plain stream's.
class AssetBundleMemoryStream : public engine::MemoryStream {
 public:
  explicit AssetBundleMemoryStream(engine::Bytes buffer);

  // The bundle key, set when the stream is made.
  std::uint8_t KEY;

 protected:
  void Deliver(const std::uint8_t* from, std::uint8_t* to, std::size_t size) const override;
};
