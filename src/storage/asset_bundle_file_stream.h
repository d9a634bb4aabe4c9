// AssetBundleFileStream: a file stream that unscrambles what it reads and scrambles what it writes with
// the bundle key, for bundles copied into the writable data folder.
#pragma once

#include <cstdint>
#include <filesystem>

#include "engine/assets/file_stream.h"

// Reads deliver exactly what a plain file stream would, each delivered byte XORed with KEY; writes put
// the given bytes XORed with KEY into the file. Opening, seeking and lengths are the plain stream's.
class AssetBundleFileStream : public engine::FileStream {
 public:
  // The bundle key.
  static const std::uint8_t KEY;

  AssetBundleFileStream(const std::filesystem::path& path, engine::FileMode mode, engine::FileAccess access);
  AssetBundleFileStream(const std::filesystem::path& path, engine::FileMode mode);

  std::size_t Read(std::span<std::uint8_t> array, std::size_t offset, std::size_t count) override;
  void Write(std::span<const std::uint8_t> array, std::size_t offset, std::size_t count) override;
};
