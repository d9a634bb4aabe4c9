// FilePack: several files, each scrambled, gathered into one pack file, and the reading of a pack.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/bytes.h"

// Pack layout, little-endian, no header, padding or checksum: block count (int32), then per block the
// name length (int16, UTF-8 bytes), the name, the data length (int32) and the scrambled data. A pack
// without blocks is an empty file.
class FilePack {
 public:
  struct FileBlock {
    std::string filename;
    engine::Bytes data;  // scrambled
  };
  using FileMap = std::map<std::string, engine::Bytes>;

  // Reads and scrambles the file and adds it under alias, or under filename when alias is empty.
  void Pack(const std::string& filename, const std::string& alias = "");
  // Creates or truncates the destination and writes every block in order of addition.
  void Save(const std::string& destFilePath) const;
  // Enters every block of the pack into result, a later block replacing an earlier one of the same
  // name; the data stays scrambled. A malformed pack throws FilePackError and leaves result as it was.
  static void Unpack(std::span<const std::uint8_t> packFile, FileMap& result);

  const std::vector<FileBlock>& Files() const { return m_files; }

  static void WriteInt(engine::Bytes& out, std::int32_t value);
  static void WriteShort(engine::Bytes& out, std::int16_t value);
  static void WriteString(engine::Bytes& out, std::string_view value);
  // Readers advance offset; reading past the end of input throws std::out_of_range.
  static std::int32_t ReadInt(std::span<const std::uint8_t> input, std::size_t& offset);
  static std::int16_t ReadShort(std::span<const std::uint8_t> input, std::size_t& offset);
  static std::string ReadString(std::span<const std::uint8_t> input, std::size_t& offset, std::size_t length);

 private:
  std::vector<FileBlock> m_files;
};

// A pack that does not parse: block is the 0-based block being read (-1 for the block count) and
// offset the byte offset of the field that is wrong.
class FilePackError : public std::runtime_error {
 public:
  FilePackError(int block, std::size_t offset, const std::string& what);
  int Block() const { return block_; }
  std::size_t Offset() const { return offset_; }

 private:
  int block_;
  std::size_t offset_;
};
