// Feeds arbitrary bytes to FilePack::Unpack: it must parse or throw FilePackError, never read past its
// input, and never leave part of a malformed pack in the caller's map.
#include <cstdint>
#include <cstdlib>

#include "storage/file_pack.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const FilePack::FileMap before{{"\x01sentinel", engine::Bytes{42}}};
  FilePack::FileMap result = before;
  try {
    FilePack::Unpack(std::span<const std::uint8_t>(data, size), result);
  } catch (const FilePackError&) {
    if (result != before) std::abort();
    return 0;
  }
  // Every block's name and data come from the input, which each block also spends 6 bytes of lengths on.
  std::size_t spent = 0;
  for (const auto& [name, bytes] : result) {
    if (name != "\x01sentinel") spent += name.size() + bytes.size() + 6;
  }
  if (spent > size) std::abort();
  return 0;
}
