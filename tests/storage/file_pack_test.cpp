/*
 * Tests a container that stores many named files in one. Pack reads a file and adds it as a
 * scrambled block, Save writes the blocks out, and Unpack enters the blocks of a byte array into a
 * map. Unpack leaves the contents scrambled, so a caller has to run Crypt over them to get the
 * clear bytes. A pack is a 32-bit block count followed by blocks of 16-bit name length, name,
 * 32-bit data length and data, all little-endian. The fixture's tests work through real files,
 * while the later ones build raw bytes with PackBytes to reach layouts that Save would not write.
 */
#include "storage/file_pack.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>

#include "child_run.h"
#include "engine/log.h"
#include "storage/crypt.h"
#include "temp_folder.h"

namespace {

class FilePackTest : public ::testing::Test {
 protected:
  // Returns the raw bytes of the saved pack. The path is the same on each call, so a second Save
  // in one test replaces the first.
  engine::Bytes SaveAndRead(const FilePack& pack) {
    const std::string path = folder / "out.pack";
    pack.Save(path);
    return ToBytes(ReadTestFile(path));
  }
  TempFolder folder;
};

TEST_F(FilePackTest, APackWithoutBlocksIsAnEmptyFileAndUnpacksToNothing) {
  FilePack pack;
  WriteTestFile(folder / "out.pack", "old content to be truncated");
  // No blocks means a file of zero bytes, not a count of 0. Unpack accepts that as an empty pack,
  // whereas one to three bytes are a count cut short.
  EXPECT_TRUE(SaveAndRead(pack).empty());

  FilePack::FileMap result{{"kept", ToBytes("1")}};
  FilePack::Unpack({}, result);
  EXPECT_EQ(result, (FilePack::FileMap{{"kept", ToBytes("1")}}));
}

TEST_F(FilePackTest, RoundTripGivesBackEveryFileUnderItsName) {
  WriteTestFile(folder / "a.lua", "return 'a'");
  // The content is 300 + 1 + 4 = 305 bytes, too long for one length byte, and the zero byte in it
  // must not end it early.
  WriteTestFile(folder / "b.bin", std::string(300, '\x7f') + std::string(1, '\0') + "tail");
  WriteTestFile(folder / "old.txt", "first version");
  WriteTestFile(folder / "new.txt", "second version");
  WriteTestFile(folder / "plain", "named by its path");
  WriteTestFile(folder / "empty", "");

  FilePack pack;
  pack.Pack(folder / "a.lua", "scripts/a.lua");
  pack.Pack(folder / "b.bin", "données/画像.bin");
  pack.Pack(folder / "old.txt", "same");
  // The pack keeps both blocks named "same", hence six blocks below. The duplicate is settled only
  // in Unpack, where the later block wins and five names remain.
  pack.Pack(folder / "new.txt", "same");
  // An empty name, like a left-out one in the next line, makes the block take the file's path as
  // its name.
  pack.Pack(folder / "plain", "");
  pack.Pack(folder / "empty");
  ASSERT_EQ(pack.Files().size(), 6u);
  EXPECT_NE(pack.Files()[0].data, ToBytes("return 'a'")) << "a pack never holds contents in the clear";

  FilePack::FileMap result;
  FilePack::Unpack(SaveAndRead(pack), result);
  // Each file was scrambled on its own from key entry zero, so each entry is unscrambled
  // separately.
  for (auto& [name, data] : result) Crypt::CryptBytesInPlace(data);
  const FilePack::FileMap expected{
      {"scripts/a.lua", ToBytes("return 'a'")},
      {"données/画像.bin", ToBytes(ReadTestFile(folder / "b.bin"))},
      {"same", ToBytes("second version")},
      {folder / "plain", ToBytes("named by its path")},
      {folder / "empty", {}},
  };
  EXPECT_EQ(result, expected);
}

TEST_F(FilePackTest, LayoutIsLittleEndianWithUtf8NameLengths) {
  WriteTestFile(folder / "f", "\x01\x02\x03");
  FilePack pack;
  pack.Pack(folder / "f", "é");  // two UTF-8 bytes
  const engine::Bytes scrambled = Crypt::CryptBytes(ToBytes("\x01\x02\x03"));
  // Count 1, name length 2, the name C3 A9, data length 3 and the scrambled data: 4 + 2 + 2 + 4 +
  // 3 = 15 bytes. The name length counts bytes and not characters.
  const engine::Bytes expected = {
      1, 0, 0, 0, 2, 0, 0xC3, 0xA9, 3, 0, 0, 0, scrambled[0], scrambled[1], scrambled[2]};
  EXPECT_EQ(SaveAndRead(pack), expected);
}

TEST_F(FilePackTest, SaveLogsEveryBlockWithItsLength) {
  WriteTestFile(folder / "f", "12345");
  FilePack pack;
  pack.Pack(folder / "f", "five");
  pack.Pack(folder / "f", "again");
  pack.Pack(folder / "f", "unpacked\nFilePackSave forged 1");  // names may come from a pack from outside
  // The capture starts after the packing, so the three lines counted below all come from Save.
  engine::LogCapture capture;
  pack.Save(folder / "out.pack");
  ASSERT_EQ(capture.Lines().size(), 3u);
  EXPECT_EQ(capture.Lines()[0].text, "FilePackSave five 5");
  EXPECT_EQ(capture.Lines()[1].text, "FilePackSave again 5");
  // The line break is logged as a backslash and an n, which keeps each block on one log line
  // whatever its name holds.
  EXPECT_EQ(capture.Lines()[2].text, "FilePackSave unpacked\\nFilePackSave forged 1 5");
}

TEST_F(FilePackTest, FileErrorsNameThePathAndAddNothing) {
  FilePack pack;
  const std::string missing = folder / "missing";
  try {
    pack.Pack(missing, "alias");
    FAIL();
  } catch (const std::filesystem::filesystem_error& error) {
    EXPECT_EQ(error.path1(), missing);
  }
  // A Pack that fails must leave no block behind, or a later Save would write an entry without its
  // contents.
  EXPECT_TRUE(pack.Files().empty());

  // The parent folders do not exist and Save does not create them, so opening the file fails.
  const std::string unwritable = folder / "no/folder/out.pack";
  try {
    pack.Save(unwritable);
    FAIL();
  } catch (const std::filesystem::filesystem_error& error) {
    EXPECT_EQ(error.path1(), unwritable);
  }
}

TEST_F(FilePackTest, ANameTooLongForItsLengthFieldIsRefused) {
  WriteTestFile(folder / "f", "x");
  FilePack pack;
  // The field is a signed 16-bit number with a maximum of 32767. A length of 32768 would wrap to
  // -32768, which Unpack refuses as negative, so Pack has to refuse it first.
  EXPECT_THROW(pack.Pack(folder / "f", std::string(32768, 'n')), std::length_error);
  EXPECT_TRUE(pack.Files().empty());
  pack.Pack(folder / "f", std::string(32767, 'n'));
  FilePack::FileMap result;
  FilePack::Unpack(SaveAndRead(pack), result);
  EXPECT_EQ(result.count(std::string(32767, 'n')), 1u);
}

// The size is checked before the file is read: the child process has 64 MiB to spend on a file of 2 GiB
// (sparse, so it costs no disk either).
TEST_F(FilePackTest, AFileTooLongForItsLengthFieldIsRefusedBeforeItIsRead) {
  const std::filesystem::path big = folder.Path() / "big";
  WriteTestFile(big, "");
  // 2 << 30 is 2147483648, one more than the signed 32-bit data length can hold.
  std::filesystem::resize_file(big, std::uintmax_t{2} << 30);
  // The child's checks would not reach the parent's test result, so the body returns its findings
  // as text. Reading the file first would run into the ceiling and give a different text.
  ChildOutcome outcome = RunInChild({.memoryCeiling = std::size_t{64} << 20}, [&] {
    FilePack pack;
    try {
      pack.Pack(big.string(), "big");
    } catch (const std::length_error& error) {
      return std::string(error.what()) + (pack.Files().empty() ? "" : " (and a block was added)");
    }
    return std::string("accepted");
  });
  ASSERT_TRUE(outcome.exited) << "the child died: " << outcome.text;
  EXPECT_EQ(outcome.text,
            "FilePack.Pack: " + big.string() + " is 2147483648 bytes long, more than a pack holds");
}

// Raw pack bytes, built field by field.
struct PackBytes {
  engine::Bytes bytes;
  // The comma expression writes the field and then returns this object, so calls can be chained.
  // Nothing checks a length against what follows it, which lets a test state a wrong one.
  PackBytes& Int(std::int32_t v) { return FilePack::WriteInt(bytes, v), *this; }
  PackBytes& Short(std::int16_t v) { return FilePack::WriteShort(bytes, v), *this; }
  PackBytes& Text(std::string_view v) { return FilePack::WriteString(bytes, v), *this; }
  // Writes a well-formed block whose lengths match. The data goes in unscrambled, which does not
  // matter to Unpack because it passes contents through as they are.
  PackBytes& Block(std::string_view name, std::string_view data) {
    return Short(static_cast<std::int16_t>(name.size()))
        .Text(name)
        .Int(static_cast<std::int32_t>(data.size()))
        .Text(data);
  }
};

TEST(FilePackUnpack, ALaterBlockOfTheSameNameWinsAndReplacesTheCallersEntry) {
  const engine::Bytes pack = PackBytes().Int(3).Block("x", "one").Block("y", "why").Block("x", "two").bytes;
  FilePack::FileMap result{{"x", ToBytes("before")}, {"z", ToBytes("kept")}};
  // The blocks go in by their order in the pack: "two" replaces "one", which in turn took the
  // place of the caller's "before". Entries the pack does not name stay.
  FilePack::Unpack(pack, result);
  EXPECT_EQ(result,
            (FilePack::FileMap{{"x", ToBytes("two")}, {"y", ToBytes("why")}, {"z", ToBytes("kept")}}));
}

TEST(FilePackUnpack, AZeroOrNegativeCountEntersNothing) {
  for (std::int32_t count : {0, -1, std::numeric_limits<std::int32_t>::min()}) {
    SCOPED_TRACE(count);
    // The block behind the count is well formed, so an empty result shows that the count alone
    // decides. The bytes left over are no error.
    const engine::Bytes pack = PackBytes().Int(count).Block("x", "ignored").bytes;
    FilePack::FileMap result;
    EXPECT_NO_THROW(FilePack::Unpack(pack, result));
    EXPECT_TRUE(result.empty());
  }
}

TEST(FilePackUnpack, MalformedPacksFailNamingBlockAndOffsetAndEnterNothing) {
  const engine::Bytes good = PackBytes().Int(1).Block("ab", "xyz").bytes;  // 15 bytes
  struct Case {
    const char* what;
    engine::Bytes pack;
    int block;
    std::size_t offset;
  };
  // The offset is where the failing field starts. For a first block named "ab", the name length is
  // at 4, the name at 6, the data length at 8 and the data at 12. Block -1 stands for the count
  // itself. With two good blocks ending at 15 and 22, the huge count fails only at block 2, offset
  // 22.
  const Case cases[] = {
      {"count cut short", {1, 0, 0}, -1, 0},
      {"no room for the name length", PackBytes().Int(1).bytes, 0, 4},
      {"name length cut short", PackBytes().Int(1).Text("\x02").bytes, 0, 4},
      {"negative name length", PackBytes().Int(1).Short(-1).Text("abcdefgh").bytes, 0, 4},
      {"name runs past the end", PackBytes().Int(1).Short(5).Text("ab").bytes, 0, 6},
      {"no room for the data length", PackBytes().Int(1).Short(2).Text("ab").bytes, 0, 8},
      {"data length cut short", PackBytes().Int(1).Short(2).Text("ab").Text("\x03\x00").bytes, 0, 8},
      {"negative data length", PackBytes().Int(1).Short(2).Text("ab").Int(-3).Text("xyz").bytes, 0, 8},
      {"data runs past the end", PackBytes().Int(1).Short(2).Text("ab").Int(10).Text("xyz").bytes, 0, 12},
      {"huge data length", PackBytes().Int(1).Short(2).Text("ab").Int(0x7fffffff).Text("xyz").bytes, 0, 12},
      {"second block missing", PackBytes().Int(2).Block("ab", "xyz").bytes, 1, 15},
      {"count far beyond the blocks", PackBytes().Int(0x7fffffff).Block("ab", "xyz").Block("c", "").bytes, 2,
       22},
      {"second block cut in its data",
       PackBytes().Int(2).Block("ab", "xyz").Short(1).Text("c").Int(4).Text("d").bytes, 1, 22},
  };
  ASSERT_EQ(good.size(), 15u);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The map starts with an entry to show that a failure changes nothing. In the cases with a
    // good first block, that block must not appear either, so Unpack has to check the whole pack
    // before it enters anything.
    FilePack::FileMap result{{"kept", ToBytes("1")}};
    try {
      FilePack::Unpack(c.pack, result);
      // Records the failure without leaving the test, so the remaining cases still run.
      ADD_FAILURE() << "accepted";
    } catch (const FilePackError& error) {
      EXPECT_EQ(error.Block(), c.block);
      EXPECT_EQ(error.Offset(), c.offset);
      const std::string what = error.what();
      EXPECT_NE(what.find("byte offset " + std::to_string(c.offset)), std::string::npos) << what;
      // A failure in the count belongs to no block, so only the offset is looked for in that
      // message.
      if (c.block >= 0) {
        EXPECT_NE(what.find("block " + std::to_string(c.block)), std::string::npos) << what;
      }
    }
    EXPECT_EQ(result, (FilePack::FileMap{{"kept", ToBytes("1")}})) << "nothing partial is entered";
  }
}

TEST(FilePackFields, WriteAndReadTheirLittleEndianLayouts) {
  engine::Bytes out;
  FilePack::WriteInt(out, -2);
  // 0x8001 is 32769 unsigned. Read back as a signed 16-bit number it is 32769 - 65536 = -32767.
  FilePack::WriteShort(out, static_cast<std::int16_t>(0x8001));
  FilePack::WriteInt(out, 0x01020304);
  FilePack::WriteString(out, "hi");
  EXPECT_EQ(out, (engine::Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0x01, 0x80, 0x04, 0x03, 0x02, 0x01, 'h', 'i'}));

  // The reads share this offset and each moves it past its field, so they must follow the order of
  // the writes.
  std::size_t offset = 0;
  EXPECT_EQ(FilePack::ReadInt(out, offset), -2);
  EXPECT_EQ(FilePack::ReadShort(out, offset), -32767);
  EXPECT_EQ(FilePack::ReadInt(out, offset), 0x01020304);
  EXPECT_EQ(FilePack::ReadString(out, offset, 2), "hi");
  EXPECT_EQ(offset, out.size());

  EXPECT_THROW(FilePack::ReadShort(out, offset), std::out_of_range);
  // Three bytes are left, one too few for the integer and for the text of four. The offset must
  // stay put so that the caller can still report where the failed field began.
  offset = out.size() - 3;
  EXPECT_THROW(FilePack::ReadInt(out, offset), std::out_of_range);
  EXPECT_THROW(FilePack::ReadString(out, offset, 4), std::out_of_range);
  EXPECT_EQ(offset, out.size() - 3) << "a failed read does not advance";
}

}  // namespace
