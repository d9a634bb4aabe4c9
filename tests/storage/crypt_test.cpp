/*
 * Checks a repeating-key XOR scrambler, a name digest, a content digest and the joining of two
 * arrays. Expected values come from outside the code under test: ReferenceScramble works from the
 * key table, Sha256Hex calls OpenSSL directly, and the content digests are fixed strings. The
 * digest of a file on disk is then compared with the digest of the same bytes in memory. Several
 * tests call the same function repeatedly or on part of an array, because no call may depend on an
 * earlier one.
 */
#include "storage/crypt.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <filesystem>
#include <random>
#include <string>

#include "config/build_settings.h"
#include "temp_folder.h"

namespace {

// Byte i combined with the low 8 bits of key entry i mod 64, written as plainly as possible.
engine::Bytes ReferenceScramble(const engine::Bytes& input) {
  engine::Bytes out(input.size());
  const auto& key = build_settings::storage::scrambleKey;
  for (std::size_t i = 0; i < input.size(); ++i) {
    out[i] = static_cast<std::uint8_t>(input[i] ^ (key[i % key.size()] & 0xFF));
  }
  return out;
}

// Keeps the low byte of each generated number. The same size and seed give the same bytes on each
// run.
engine::Bytes RandomBytes(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  engine::Bytes bytes(size);
  for (auto& byte : bytes) byte = static_cast<std::uint8_t>(random());
  return bytes;
}

// Hashes the text exactly as given, without lower-casing, so callers must pass the lower-case form
// they expect.
std::string Sha256Hex(std::string_view text) {
  unsigned char digest[32];
  unsigned int length = 0;
  EVP_Digest(text.data(), text.size(), digest, &length, EVP_sha256(), nullptr);
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  for (unsigned int i = 0; i < length; ++i) {
    // The high half of the byte comes first: 0xba becomes "b", then "a".
    hex.push_back(kHex[digest[i] >> 4]);
    hex.push_back(kHex[digest[i] & 15]);
  }
  return hex;
}

TEST(CryptScrambler, MatchesTheKeyTableAtEveryLengthAroundTheBlockSize) {
  // The key repeats after 64 bytes, so the sizes lie just below, at and above one and two rounds.
  // The last, 4113, ends 17 bytes into a round.
  for (std::size_t size : {0, 1, 63, 64, 65, 127, 128, 129, 1000, 4096 + 17}) {
    SCOPED_TRACE(size);
    const engine::Bytes input = RandomBytes(size, static_cast<unsigned>(size));
    const engine::Bytes expected = ReferenceScramble(input);

    EXPECT_EQ(Crypt::CryptBytes(input), expected);
    // Works on a copy because the call overwrites its argument, and the original is needed for the
    // comparison after the second pass.
    engine::Bytes inPlace = input;
    Crypt::CryptBytesInPlace(inPlace);
    EXPECT_EQ(inPlace, expected);
    Crypt::CryptBytesInPlace(inPlace);
    EXPECT_EQ(inPlace, input) << "scrambling twice restores the data";
  }
}

TEST(CryptScrambler, ByteSixtyFourUsesKeyEntryZeroAgain) {
  const auto& key = build_settings::storage::scrambleKey;
  // Zero bytes XORed with the key give the key bytes themselves, so the output shows directly
  // which entry was used where.
  const engine::Bytes scrambled = Crypt::CryptBytes(engine::Bytes(65, 0));
  ASSERT_EQ(scrambled.size(), 65u);
  EXPECT_EQ(scrambled[0], static_cast<std::uint8_t>(key[0] & 0xFF));
  EXPECT_EQ(scrambled[63], static_cast<std::uint8_t>(key[63] & 0xFF));
  EXPECT_EQ(scrambled[64], static_cast<std::uint8_t>(key[0] & 0xFF));
}

TEST(CryptScrambler, EveryCallStartsAtKeyEntryZero) {
  // A span into the middle of an array is scrambled as an array of its own.
  engine::Bytes buffer(200, 0x5A);
  // Copied before the call, which overwrites this range. Byte 10 of the buffer must meet key entry
  // 0, not entry 10.
  engine::Bytes part(buffer.begin() + 10, buffer.begin() + 110);
  Crypt::CryptBytesInPlace(std::span<std::uint8_t>(buffer).subspan(10, 100));
  EXPECT_EQ(engine::Bytes(buffer.begin() + 10, buffer.begin() + 110), ReferenceScramble(part));
  // Bytes 9 and 110 are the neighbours of the span, which covers 10 to 109.
  EXPECT_EQ(buffer[9], 0x5A);
  EXPECT_EQ(buffer[110], 0x5A);
}

TEST(CryptNameDigest, IsTheSha256OfTheLowerCasedText) {
  EXPECT_EQ(Crypt::CryptSHA256String("abc"),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Crypt::CryptSHA256String(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Crypt::CryptSHA256String("ABC"), Crypt::CryptSHA256String("abc"));
  EXPECT_EQ(Crypt::CryptSHA256String("Scripts/Application.Init"), Sha256Hex("scripts/application.init"));
}

TEST(CryptNameDigest, LowerCasesOnlyAsciiLetters) {
  // Letters outside ASCII keep their bytes, so that every tool that names files agrees.
  EXPECT_EQ(Crypt::CryptSHA256String("Ärger/ÖL"), Sha256Hex("Ärger/Öl"));
  // In UTF-8 these are C3 84 and C3 A4. Neither byte pair is changed, so the digests differ.
  EXPECT_NE(Crypt::CryptSHA256String("Ä"), Crypt::CryptSHA256String("ä"));
}

TEST(CryptNameDigest, RepeatedCallsDoNotCarryStateOver) {
  // One hash context and one text buffer are reused; each call must start afresh, also for texts
  // longer than the lower-casing window.
  const std::string longText(1000, 'Q');
  // The order is long, short, long: text or hash state left over from one call would change the
  // next digest.
  const std::string first = Crypt::CryptSHA256String(longText);
  const std::string other = Crypt::CryptSHA256String("other");
  EXPECT_EQ(Crypt::CryptSHA256String(longText), first);
  EXPECT_EQ(first, Sha256Hex(std::string(1000, 'q')));
  EXPECT_EQ(other, Sha256Hex("other"));
  EXPECT_EQ(first.size(), 64u);
}

// Despite the function's name, the digest is a Git blob id, a SHA-1 over a header and the content.
// "abc" is hashed as "blob 3", a zero byte and then "abc". The 40 hex digits and the slash make 41
// characters.
TEST(CryptContentDigest, IsTheGitBlobIdSplitAfterTwoDigits) {
  struct Case {
    std::string content;
    std::string digest;
  };
  const Case cases[] = {
      {"abc", "f2/ba8f84ab5c1bce84a7b441cb1959cfc7093b7f"},
      {"", "e6/9de29bb2d1d6434b8b29ae775ad8c2e48c5391"},
      {"hello world\n", "3b/18e512dba79e4c8300dd08aeb37f8e728b8dad"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content);
    const std::string digest = Crypt::CryptMD5Bytes(ToBytes(c.content));
    EXPECT_EQ(digest, c.digest);
    ASSERT_EQ(digest.size(), 41u);
    EXPECT_EQ(digest[2], '/');
  }
}

TEST(CryptContentDigest, FromDiskEqualsTheDigestOfTheBytes) {
  TempFolder folder;
  // Sizes below, at and across the streaming chunk.
  for (std::size_t size : {0, 3, 65536, 65536 * 3 + 5}) {
    SCOPED_TRACE(size);
    const engine::Bytes bytes = RandomBytes(size, 7);
    const std::string path = folder / "blob";
    WriteTestFile(path, std::string(bytes.begin(), bytes.end()));
    // The length stands in the header, ahead of the content, so the disk version needs the file's
    // size before it hashes the first chunk. The largest case is three full chunks and a tail of 5
    // bytes.
    EXPECT_EQ(Crypt::CryptMD5BytesFromDisk(path), Crypt::CryptMD5Bytes(bytes));
  }
  WriteTestFile(folder / "abc", "abc");
  EXPECT_EQ(Crypt::CryptMD5BytesFromDisk(folder / "abc"), "f2/ba8f84ab5c1bce84a7b441cb1959cfc7093b7f");
}

TEST(CryptContentDigest, FromDiskFailsNamingTheMissingFile) {
  TempFolder folder;
  const std::string path = folder / "missing.lua";
  // Caught by hand instead of with EXPECT_THROW, because the message and the path in the exception
  // are checked too.
  try {
    Crypt::CryptMD5BytesFromDisk(path);
    FAIL() << "a missing file has no digest";
  } catch (const std::filesystem::filesystem_error& error) {
    EXPECT_NE(std::string(error.what()).find("CryptMD5BytesFromDisk"), std::string::npos);
    EXPECT_EQ(error.path1(), path);
  }
}

TEST(CryptCombine, PutsTheSecondArrayBehindTheFirst) {
  EXPECT_EQ(Crypt::Combine(ToBytes("ab"), ToBytes("cde")), ToBytes("abcde"));
  // An empty side adds nothing, and two empty sides give an empty array.
  EXPECT_EQ(Crypt::Combine(ToBytes(""), ToBytes("x")), ToBytes("x"));
  EXPECT_EQ(Crypt::Combine(ToBytes("x"), ToBytes("")), ToBytes("x"));
  EXPECT_TRUE(Crypt::Combine(ToBytes(""), ToBytes("")).empty());
}

}  // namespace
