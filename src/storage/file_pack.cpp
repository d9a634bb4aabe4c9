/*
 * Gathers files into memory, writes them out as a single pack, and parses such a pack back into a
 * map. Pack reads and scrambles a file and enforces the length limits that Save's narrowing casts
 * rely on; Save then writes the stored blocks unchanged. Unpack checks each field against the
 * remaining bytes before reading it and leaves the data scrambled, so a caller wanting plain
 * content has to apply the scrambler again. The Write and Read helpers define the byte order for
 * both directions and must change together.
 */
#include "storage/file_pack.h"

#include <fmt/format.h>

#include <filesystem>
#include <limits>
#include <system_error>
#include <utility>

#include "engine/log.h"
#include "storage/crypt.h"
#include "storage/file_system.h"
#include "storage/stdio_file.h"

FilePackError::FilePackError(int block, std::size_t offset, const std::string& what)
    : std::runtime_error(what), block_(block), offset_(offset) {}

void FilePack::Pack(const std::string& filename, const std::string& alias) {
  const std::string& name = alias.empty() ? filename : alias;
  // The layout has no room for longer names or data; a cut length would corrupt every later block.
  if (name.size() > static_cast<std::size_t>(std::numeric_limits<std::int16_t>::max())) {
    throw std::length_error(fmt::format(
        "FilePack.Pack: the name of {} is {} bytes long, more than a pack holds", filename, name.size()));
  }
  storage::CheckPath("FilePack.Pack", filename);
  // The size first: a file too long for the layout is refused before it is read, not after.
  constexpr auto kMaxData = static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max());
  std::error_code error;
  const std::uintmax_t size = std::filesystem::file_size(filename, error);
  // A failed size query is not reported here; the bounded read below still runs and deals with the
  // file itself.
  if (!error && size > kMaxData) {
    throw std::length_error(
        fmt::format("FilePack.Pack: {} is {} bytes long, more than a pack holds", filename, size));
  }
  // Still bounded while reading: the file may grow, and some files report no size.
  engine::Bytes data = storage::ReadWholeFile(filename, "FilePack.Pack", kMaxData);
  // The only scrambling on the way into a pack. Doing it again in Save would cancel it, since the
  // XOR is its own inverse.
  Crypt::CryptBytesInPlace(data);
  m_files.push_back(FileBlock{name, std::move(data)});
}

void FilePack::Save(const std::string& destFilePath) const {
  storage::StdioFile file(destFilePath, "wb", "FilePack.Save");
  // The file exists from here on, whatever follows.
  FileSystem::NoteChange();
  // With no blocks nothing is written, not even a zero count, and the result is the empty file
  // that Unpack accepts as a pack without blocks.
  if (!m_files.empty()) {
    if (m_files.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
      throw std::length_error("FilePack.Save: too many blocks for " + destFilePath);
    }
    // One buffer collects the small fields of each block. It is cleared per block, while the data
    // goes to the file directly and is not copied through it.
    engine::Bytes fields;
    WriteInt(fields, static_cast<std::int32_t>(m_files.size()));
    file.Write(fields.data(), fields.size());
    for (const FileBlock& block : m_files) {
      engine::Log::Info(
          fmt::format("FilePackSave {0} {1}", engine::EscapeForLog(block.filename), block.data.size()));
      fields.clear();
      // The cast cannot cut the length: only Pack adds blocks, and it refuses names over 32767
      // bytes. The data length below is bounded the same way by the int32 limit.
      WriteShort(fields, static_cast<std::int16_t>(block.filename.size()));
      WriteString(fields, block.filename);
      WriteInt(fields, static_cast<std::int32_t>(block.data.size()));
      file.Write(fields.data(), fields.size());
      file.Write(block.data.data(), block.data.size());
    }
  }
  file.Close();
}

void FilePack::Unpack(std::span<const std::uint8_t> packFile, FileMap& result) {
  if (packFile.empty()) return;
  const std::size_t size = packFile.size();
  // Throws on every path, so the code after a failed check never runs. A negative block marks the
  // leading count, where no block number can be named.
  auto fail = [size](int block, std::size_t offset, const std::string& what) {
    if (block < 0) {
      throw FilePackError(
          block, offset,
          fmt::format("FilePack.Unpack: byte offset {}: {} ({}-byte pack)", offset, what, size));
    }
    throw FilePackError(block, offset,
                        fmt::format("FilePack.Unpack: block {} at byte offset {}: {} ({}-byte pack)", block,
                                    offset, what, size));
  };
  // The subtraction needs offset to be at most size. That holds because offset only advances over
  // bytes already checked to be there.
  auto left = [size](std::size_t offset) { return size - offset; };

  std::size_t offset = 0;
  if (left(offset) < 4) fail(-1, offset, "the block count runs past the end");
  const std::int32_t count = ReadInt(packFile, offset);
  // Zero or less means no blocks, and the caller's map stays untouched.
  if (count <= 0) return;

  // Parsed apart so that a malformed pack enters nothing into the caller's map.
  FileMap parsed;
  for (int block = 0; block < count; ++block) {
    // The readers advance offset, so the start of the field is kept in at; an error found after
    // reading a length still points at that length.
    std::size_t at = offset;
    if (left(at) < 2) fail(block, at, "the name length runs past the end");
    const std::int16_t nameLength = ReadShort(packFile, offset);
    // Must come before the cast to size_t below, which would turn -1 into an enormous length.
    if (nameLength < 0) fail(block, at, fmt::format("the name length {} is negative", nameLength));
    at = offset;
    if (left(at) < static_cast<std::size_t>(nameLength)) {
      fail(block, at, fmt::format("the name of {} bytes runs past the end", nameLength));
    }
    std::string name = ReadString(packFile, offset, static_cast<std::size_t>(nameLength));
    at = offset;
    if (left(at) < 4) fail(block, at, "the data length runs past the end");
    const std::int32_t dataLength = ReadInt(packFile, offset);
    if (dataLength < 0) fail(block, at, fmt::format("the data length {} is negative", dataLength));
    at = offset;
    if (left(at) < static_cast<std::size_t>(dataLength)) {
      fail(block, at, fmt::format("the data of {} bytes runs past the end", dataLength));
    }
    // Only a view into the pack; the bytes are copied when the block enters parsed, so the result
    // does not depend on packFile staying alive.
    auto data = packFile.subspan(offset, static_cast<std::size_t>(dataLength));
    offset += data.size();
    parsed.insert_or_assign(std::move(name), engine::Bytes(data.begin(), data.end()));
  }
  // Reached only once every block has parsed. Map keys are const, so names are copied while the
  // data is moved. Entries of result under other names stay.
  for (auto& [name, data] : parsed) result.insert_or_assign(name, std::move(data));
}

void FilePack::WriteInt(engine::Bytes& out, std::int32_t value) {
  // Shifting the unsigned form gives negative values a well-defined byte pattern. 300 is written
  // as 2C 01 00 00, lowest byte first.
  const auto bits = static_cast<std::uint32_t>(value);
  for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<std::uint8_t>(bits >> shift));
}

void FilePack::WriteShort(engine::Bytes& out, std::int16_t value) {
  const auto bits = static_cast<std::uint16_t>(value);
  out.push_back(static_cast<std::uint8_t>(bits));
  out.push_back(static_cast<std::uint8_t>(bits >> 8));
}

// Appends the bare bytes with no length or terminator, so the caller has to write the length
// first, as Save does.
void FilePack::WriteString(engine::Bytes& out, std::string_view value) {
  out.insert(out.end(), value.begin(), value.end());
}

namespace {

void Need(std::span<const std::uint8_t> input, std::size_t offset, std::size_t length, const char* field) {
  // Compared by subtraction because offset + length could wrap around for a huge length. The first
  // test keeps the subtraction itself from wrapping.
  if (offset > input.size() || input.size() - offset < length) {
    throw std::out_of_range(
        fmt::format("FilePack: {} of {} bytes at byte offset {} runs past the end ({} bytes)", field, length,
                    offset, input.size()));
  }
}

}  // namespace

std::int32_t FilePack::ReadInt(std::span<const std::uint8_t> input, std::size_t& offset) {
  // The check precedes any change, so a failed read leaves offset where it was. The other two
  // readers do the same.
  Need(input, offset, 4, "an int");
  std::uint32_t bits = 0;
  for (int i = 0; i < 4; ++i) bits |= static_cast<std::uint32_t>(input[offset + i]) << (8 * i);
  offset += 4;
  return static_cast<std::int32_t>(bits);
}

std::int16_t FilePack::ReadShort(std::span<const std::uint8_t> input, std::size_t& offset) {
  Need(input, offset, 2, "a short");
  // The bytes 2C 01 give 0x2C | 0x100, which is 300; FF FF becomes -1 through the signed cast
  // below.
  auto bits = static_cast<std::uint16_t>(input[offset] | (input[offset + 1] << 8));
  offset += 2;
  return static_cast<std::int16_t>(bits);
}

std::string FilePack::ReadString(std::span<const std::uint8_t> input, std::size_t& offset,
                                 std::size_t length) {
  Need(input, offset, length, "a text");
  // Built from pointer and length, so a NUL inside the text is kept and does not end it.
  std::string text(reinterpret_cast<const char*>(input.data() + offset), length);
  offset += length;
  return text;
}
