// UTF-8 read a code point at a time, well-formed or not, and written back.
#include "text/utf8.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Every code point DecodeUtf8 reads from the bytes, kNotUtf8 for each byte that starts no sequence.
std::vector<char32_t> Decoded(const std::string& bytes) {
  std::vector<char32_t> points;
  // Unsigned, so that bytes from 0x80 up compare as 128 to 255 rather than as negative values.
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  while (p < end) points.push_back(text::DecodeUtf8(p, end));
  return points;
}

constexpr char32_t kBad = text::kNotUtf8;

TEST(Utf8, ReadsEachLengthAndRefusesMalformedSequencesOneByteAtATime) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<char32_t> points;
  };
  // E4 B8 AD carries the bits 4, 38 and 2D: 0x4000 + 0xE00 + 0x2D = 0x4E2D. A refused sequence
  // gives one kBad per byte, since decoding resumes at the very next byte. Literals such as "\x80"
  // "a" are split because a hex escape would take the 'a' as another digit.
  const std::vector<Case> cases = {
      {"ASCII", "aZ", {U'a', U'Z'}},
      {"two bytes", "\xC3\xA9", {0xE9}},
      {"three bytes", "\xE4\xB8\xAD", {0x4E2D}},
      {"four bytes", "\xF0\x9F\x98\x80", {0x1F600}},
      {"a stray continuation byte",
       "\x80"
       "a",
       {kBad, U'a'}},
      {"cut short at the end", "\xE4\xB8", {kBad, kBad}},
      {"broken by an ASCII byte",
       "\xC3"
       "a",
       {kBad, U'a'}},
      {"an overlong form of '/'", "\xC0\xAF", {kBad, kBad}},
      {"a surrogate", "\xED\xA0\x80", {kBad, kBad, kBad}},
      {"past U+10FFFF", "\xF4\x90\x80\x80", {kBad, kBad, kBad, kBad}},
      {"a lead byte past F4", "\xF5\x80", {kBad, kBad}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Decoded(c.bytes), c.points) << c.what;
    // IsUtf8 must agree with the decoder: one kBad among the expected points makes the whole
    // string malformed.
    const bool wellFormed = std::find(c.points.begin(), c.points.end(), kBad) == c.points.end();
    EXPECT_EQ(text::IsUtf8(c.bytes), wellFormed) << c.what;
  }
}

TEST(Utf8, WritesWhatItReads) {
  // The last code point of each encoded length and the first of the next: 7F and 80, 7FF and 800,
  // FFFF and 10000, then the highest one.
  for (char32_t c : {U'a', char32_t{0x7F}, char32_t{0x80}, char32_t{0x7FF}, char32_t{0x800}, char32_t{0xFFFF},
                     char32_t{0x10000}, char32_t{0x10FFFF}}) {
    std::string bytes;
    text::AppendUtf8(bytes, c);
    EXPECT_EQ(Decoded(bytes), std::vector<char32_t>{c}) << static_cast<unsigned>(c);
  }
}

}  // namespace
