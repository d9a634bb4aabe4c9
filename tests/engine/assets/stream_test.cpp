// File and memory streams: the ways of opening a file, reads and writes at positions, and their errors.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "engine/assets/file_stream.h"
#include "engine/assets/memory_stream.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using engine::FileAccess;
using engine::FileMode;
using engine::FileStream;
using engine::MemoryStream;
using engine::SeekOrigin;

// Opens real files in temporary directories and buffers in memory, and checks where Seek, Read and
// Write leave the position and the content. WriteFile and ReadFile go through the standard
// library, so a file's content is judged without the streams under test. Errors are told apart by
// type: filesystem_error when the file's presence or absence does not fit the mode,
// invalid_argument for a mode, path or seek that cannot be honoured, logic_error for an operation
// the stream does not permit, and out_of_range for a range outside the buffer.
void WriteFile(const fs::path& path, const std::string& content) {
  // The unnamed stream is destroyed at the end of the statement, which flushes and closes the file
  // before the caller opens it.
  std::ofstream(path, std::ios::binary) << content;
}

std::string ReadFile(const fs::path& path) {
  // A file that cannot be opened gives an empty string too, so a test that cares whether it exists
  // has to ask the file system.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

engine::Bytes Of(const std::string& text) {
  return engine::Bytes(text.begin(), text.end());
}

// Makes a single Read of up to 64 bytes from the current position and moves it on; the texts here
// are shorter.
std::string ReadRest(engine::Stream& stream) {
  engine::Bytes buffer(64);
  const std::size_t got = stream.Read(buffer, 0, buffer.size());
  return std::string(buffer.begin(), buffer.begin() + static_cast<long>(got));
}

struct OpenCase {
  const char* label;
  FileMode mode;
  FileAccess access;
  bool exists;
  bool opens;
  const char* contentAfter;  // what the file holds once the stream was opened and closed; null: no file
};

TEST(FileStreamTest, EachModeOpensCreatesOrEmptiesAsItSays) {
  const OpenCase cases[] = {
      {"CreateNew, no file", FileMode::CreateNew, FileAccess::Write, false, true, ""},
      {"CreateNew, a file", FileMode::CreateNew, FileAccess::ReadWrite, true, false, "old"},
      {"Create, a file", FileMode::Create, FileAccess::Write, true, true, ""},
      {"Create, no file", FileMode::Create, FileAccess::ReadWrite, false, true, ""},
      {"Open, a file", FileMode::Open, FileAccess::Read, true, true, "old"},
      {"Open, no file", FileMode::Open, FileAccess::Read, false, false, nullptr},
      {"OpenOrCreate, a file", FileMode::OpenOrCreate, FileAccess::ReadWrite, true, true, "old"},
      {"OpenOrCreate, no file, read only", FileMode::OpenOrCreate, FileAccess::Read, false, true, ""},
      {"Truncate, a file", FileMode::Truncate, FileAccess::Write, true, true, ""},
      {"Truncate, no file", FileMode::Truncate, FileAccess::ReadWrite, false, false, nullptr},
      {"Append, a file", FileMode::Append, FileAccess::Write, true, true, "old"},
      {"Append, no file", FileMode::Append, FileAccess::Write, false, true, ""},
  };
  for (const OpenCase& c : cases) {
    SCOPED_TRACE(c.label);
    // A new directory for each case, so no file is left over from the one before.
    test_support::TempDir dir;
    const fs::path file = dir.Path() / "f.bin";
    if (c.exists) WriteFile(file, "old");
    if (c.opens) {
      FileStream stream(file, c.mode, c.access);
      stream.Close();
    } else {
      EXPECT_THROW(FileStream(file, c.mode, c.access), fs::filesystem_error);
    }
    if (c.contentAfter == nullptr) {
      EXPECT_FALSE(fs::exists(file));
    } else {
      EXPECT_EQ(ReadFile(file), c.contentAfter);
    }
  }
}

TEST(FileStreamTest, ModesThatWriteAreRefusedWithReadAccessAndTouchNothing) {
  test_support::TempDir dir;
  const fs::path file = dir.Path() / "f.bin";
  WriteFile(file, "old");
  for (FileMode mode : {FileMode::CreateNew, FileMode::Create, FileMode::Truncate, FileMode::Append}) {
    // These modes can create, empty or extend a file, so the refusal has to come before it is
    // touched.
    EXPECT_THROW(FileStream(file, mode, FileAccess::Read), std::invalid_argument);
  }
  EXPECT_THROW(FileStream(file, FileMode::Append, FileAccess::ReadWrite), std::invalid_argument);
  EXPECT_EQ(ReadFile(file), "old");
  // The length 10 keeps the zero byte in the name. An open that takes a C string would stop there
  // and empty f.bin instead.
  EXPECT_THROW(FileStream(dir.Path() / std::string("f.bin\0.tmp", 10), FileMode::Create),
               std::invalid_argument);
}

TEST(FileStreamTest, AppendWritesAfterWhatIsThereAndTheTwoModeConstructorMayWrite) {
  test_support::TempDir dir;
  const fs::path file = dir.Path() / "f.bin";
  WriteFile(file, "old");
  {
    // The block closes the stream, so the text is in the file when ReadFile looks. Without an
    // access argument Append gives write access alone, while Open below gives both.
    FileStream stream(file, FileMode::Append);
    EXPECT_FALSE(stream.CanRead());
    stream.Write(Of("new"), 0, 3);
  }
  EXPECT_EQ(ReadFile(file), "oldnew");
  FileStream stream(file, FileMode::Open);
  EXPECT_TRUE(stream.CanRead());
  EXPECT_TRUE(stream.CanWrite());
}

TEST(FileStreamTest, ReadsAfterWritesAndSeeksSeeWhatWasWritten) {
  test_support::TempDir dir;
  FileStream stream(dir.Path() / "f.bin", FileMode::Create);
  stream.Write(Of("hello world"), 0, 11);
  EXPECT_EQ(stream.Length(), 11);
  EXPECT_EQ(stream.Seek(-5, SeekOrigin::End), 6);
  EXPECT_EQ(ReadRest(stream), "world");
  stream.Seek(0, SeekOrigin::Begin);
  // Writing one byte leaves the position at 1, so the read goes on from "ello" with no seek
  // between.
  stream.Write(Of("J"), 0, 1);
  EXPECT_EQ(ReadRest(stream), "ello world");
  // Past the end: reads answer nothing, a write leaves zeros in the gap.
  EXPECT_EQ(stream.Seek(3, SeekOrigin::End), 14);
  EXPECT_EQ(ReadRest(stream), "");
  // Position 14 lies 3 past the 11 bytes: the write leaves zeros at 11 to 13 and makes the length
  // 15.
  stream.Write(Of("!"), 0, 1);
  EXPECT_EQ(stream.Length(), 15);
  stream.Close();
  EXPECT_EQ(ReadFile(dir.Path() / "f.bin"), std::string("Jello world\0\0\0!", 15));
  EXPECT_THROW(stream.Position(), std::logic_error);
}

TEST(FileStreamTest, ReadOnlyStreamsRefuseWritesAndBadRangesTouchNothing) {
  test_support::TempDir dir;
  const fs::path file = dir.Path() / "f.bin";
  WriteFile(file, "abc");
  FileStream stream(file, FileMode::Open, FileAccess::Read);
  EXPECT_THROW(stream.Write(Of("x"), 0, 1), std::logic_error);
  engine::Bytes buffer = Of("....");
  // 2 + 3 is one beyond the buffer's four bytes; the offset 5 below is refused even with nothing
  // to read.
  EXPECT_THROW(stream.Read(buffer, 2, 3), std::out_of_range);
  EXPECT_THROW(stream.Read(buffer, 5, 0), std::out_of_range);
  EXPECT_EQ(buffer, Of("...."));
  EXPECT_EQ(stream.Position(), 0);
  EXPECT_THROW(stream.Seek(-1, SeekOrigin::Begin), std::invalid_argument);
  EXPECT_EQ(stream.Read(buffer, 1, 3), 3u);
  EXPECT_EQ(buffer, Of(".abc"));
}

TEST(MemoryStreamTest, AFixedStreamWritesInsideItsLengthOnly) {
  MemoryStream stream(Of("abcdef"));
  stream.Seek(4, SeekOrigin::Begin);
  // Ends exactly at the length of 6; one more byte would have to grow a stream built from given
  // bytes, which is refused.
  stream.Write(Of("XY"), 0, 2);
  EXPECT_THROW(stream.Write(Of("Z"), 0, 1), std::logic_error);
  EXPECT_EQ(stream.GetBuffer(), Of("abcdXY"));
  MemoryStream readOnly(Of("abc"), false);
  EXPECT_FALSE(readOnly.CanWrite());
  EXPECT_THROW(readOnly.Write(Of("Z"), 0, 1), std::logic_error);
}

TEST(MemoryStreamTest, AGrowingStreamFillsGapsWithZerosAndReadsPastTheEndAnswerNothing) {
  MemoryStream stream;
  stream.Write(Of("ab"), 0, 2);
  // Moves from 2 to 4; the write that follows turns the two skipped bytes into zeros.
  stream.Seek(2, SeekOrigin::Current);
  stream.Write(Of("cd"), 0, 2);
  EXPECT_EQ(stream.GetBuffer(), engine::Bytes({'a', 'b', 0, 0, 'c', 'd'}));
  stream.Seek(10, SeekOrigin::Begin);
  engine::Bytes buffer = Of("..");
  EXPECT_EQ(stream.Read(buffer, 0, 2), 0u);
  EXPECT_EQ(buffer, Of(".."));
}

}  // namespace
