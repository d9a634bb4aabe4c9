// The unscrambling bundle streams read exactly what plain streams read, at any position, offset and count.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <string>

#include "engine/assets/file_stream.h"
#include "engine/assets/memory_stream.h"
#include "storage/asset_bundle_file_stream.h"
#include "storage/asset_bundle_memory_stream.h"
#include "storage/bundle_scrambler.h"
#include "temp_folder.h"

namespace {

using engine::Bytes;
using engine::FileAccess;
using engine::FileMode;
using engine::SeekOrigin;

// More than two of the pieces the file stream unscrambles in, and an odd tail.
constexpr std::size_t kLength = 600 * 1024 + 5;

// The fixed seed makes each run use the same bytes, so a failure can be repeated.
Bytes Plain() {
  std::mt19937 random(7);
  Bytes data(kLength);
  for (auto& byte : data) byte = static_cast<std::uint8_t>(random());
  return data;
}

// Takes its argument by value, so the caller keeps the plain bytes for comparison.
Bytes Scrambled(Bytes data) {
  storage::XorWithKey(data, storage::BundleKey());
  return data;
}

// One read to try on both streams. The buffer is the size of the array, and offset and count may
// deliberately reach beyond it.
struct ReadCase {
  const char* label;
  std::int64_t position;  // sought from the start before the read
  std::size_t buffer;
  std::size_t offset;
  std::size_t count;
};

// The table holds no expected results, since the plain stream supplies them. "Across the end" asks
// for 40 bytes where 10 are left. "Nothing" has offset 16 in an array of 16, just within range,
// while 10 + 7 = 17 and offset 17 go one beyond it, the latter even with a count of 0.
const ReadCase kReads[] = {
    {"the whole array", 0, 64, 0, 64},
    {"the middle of a larger array", 3, 64, 20, 9},
    {"across the end of the data", kLength - 10, 64, 8, 40},
    {"at the end of the data", kLength, 16, 0, 16},
    {"past the end of the data", kLength + 100, 16, 4, 8},
    {"nothing", 5, 16, 16, 0},
    {"across several pieces, unaligned", 1, kLength + 50, 7, kLength},
    {"a range beyond the array", 0, 16, 10, 7},
    {"an offset beyond the array", 0, 16, 17, 0},
};

// What a caller can observe of one read: the count, the exception, the whole array and the
// position afterwards.
struct Outcome {
  std::size_t got = 0;
  bool threw = false;
  Bytes buffer;
  std::int64_t position = 0;
};

Outcome ReadThrough(engine::Stream& stream, const ReadCase& c) {
  Outcome outcome;
  // The filler shows whether a read touched bytes outside its range or beyond the count it
  // returned.
  outcome.buffer.assign(c.buffer, 0xEE);
  stream.Seek(c.position, SeekOrigin::Begin);
  try {
    outcome.got = stream.Read(outcome.buffer, c.offset, c.count);
  } catch (const std::out_of_range&) {
    // Here got stays 0. The buffer and position are still recorded, so a refused read must also
    // leave the same traces in both streams.
    outcome.threw = true;
  }
  outcome.position = stream.Position();
  return outcome;
}

// Takes factories instead of streams, so each case starts on a fresh stream and no position or
// buffered piece carries over from the case before.
void ExpectSameReads(const std::function<std::unique_ptr<engine::Stream>()>& plain,
                     const std::function<std::unique_ptr<engine::Stream>()>& scrambled) {
  for (const ReadCase& c : kReads) {
    SCOPED_TRACE(c.label);
    const Outcome expected = ReadThrough(*plain(), c);
    const Outcome actual = ReadThrough(*scrambled(), c);
    EXPECT_EQ(actual.threw, expected.threw);
    EXPECT_EQ(actual.got, expected.got);
    EXPECT_EQ(actual.position, expected.position);
    EXPECT_TRUE(actual.buffer == expected.buffer) << "the arrays differ";
  }
}

TEST(AssetBundleStreamsTest, TheMemoryStreamReadsWhatAPlainOneReadsOfTheUnscrambledBytes) {
  const Bytes plain = Plain();
  const Bytes scrambled = Scrambled(plain);
  ExpectSameReads([&] { return std::make_unique<engine::MemoryStream>(plain); },
                  [&] { return std::make_unique<AssetBundleMemoryStream>(scrambled); });
  EXPECT_EQ(AssetBundleMemoryStream(scrambled).KEY, storage::BundleKey());
}

TEST(AssetBundleStreamsTest, TheFileStreamReadsWhatAPlainOneReadsOfTheUnscrambledFile) {
  TempFolder folder;
  const Bytes plain = Plain();
  const Bytes scrambled = Scrambled(plain);
  WriteTestFile(folder / "plain", std::string(plain.begin(), plain.end()));
  WriteTestFile(folder / "scrambled", std::string(scrambled.begin(), scrambled.end()));
  ExpectSameReads(
      [&] {
        return std::make_unique<engine::FileStream>(folder / "plain", FileMode::Open, FileAccess::Read);
      },
      [&] {
        return std::make_unique<AssetBundleFileStream>(folder / "scrambled", FileMode::Open,
                                                       FileAccess::Read);
      });
}

TEST(AssetBundleStreamsTest, TheFileStreamWritesScrambledBytesAndLeavesTheCallersArray) {
  TempFolder folder;
  const Bytes plain = ToBytes("..bundle bytes..");
  Bytes array = plain;
  {
    // The inner scope closes the stream before the file is read back.
    AssetBundleFileStream stream(folder / "b", FileMode::Create);
    // Writes array bytes 2 to 13, "bundle bytes". The key follows the position in the file and not
    // the offset in the array, so the expected bytes are that text scrambled from key entry zero.
    stream.Write(array, 2, 12);
    stream.Write(array, 0, 0);
  }
  // The stream has to scramble a copy, because the array belongs to the caller.
  EXPECT_EQ(array, plain);
  const std::string written = ReadTestFile(folder / "b");
  EXPECT_EQ(written,
            std::string(reinterpret_cast<const char*>(Scrambled(ToBytes("bundle bytes")).data()), 12));

  AssetBundleFileStream stream(folder / "b", FileMode::Open);
  Bytes back(12);
  EXPECT_EQ(stream.Read(back, 0, 12), 12u);
  EXPECT_EQ(back, ToBytes("bundle bytes"));
  // 10 + 7 = 17 exceeds the 16 bytes of the array. The length checked next shows that nothing was
  // written before the refusal.
  EXPECT_THROW(stream.Write(array, 10, 7), std::out_of_range);
  EXPECT_EQ(stream.Length(), 12);
}

TEST(AssetBundleStreamsTest, AStreamOpenedForWritingOnlyRefusesReadsAsThePlainOneDoes) {
  TempFolder folder;
  AssetBundleFileStream stream(folder / "b", FileMode::Create, FileAccess::Write);
  Bytes array(4);
  // Even a read of no bytes is refused, so the access check has to come before any shortcut for a
  // count of 0. The ranges fit the array, so they are not the reason for the exception.
  EXPECT_THROW(stream.Read(array, 0, 0), std::logic_error);
  EXPECT_THROW(stream.Read(array, 0, 4), std::logic_error);
}

}  // namespace
