/*
 * Checks how a text reveal mixes an old and a new text at a given progress. The helper parses both
 * texts, builds the scramble characters, runs one Reveal and returns the output, so a case is a
 * pure input and result pair with no world or tween involved. The tests then cover rounding, UTF-8
 * boundaries, rich text tags and scrambling.
 */
#include "tween/text_reveal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace tween {
namespace {

std::string Shown(const std::string& from, const std::string& to, float progress, bool richText = true,
                  ScrambleMode scramble = ScrambleMode::None, const std::string& chars = {}) {
  // The fixed seed makes scrambled results repeatable. The output starts non-empty so that each
  // case also proves Reveal replaces what was there instead of appending to it.
  std::minstd_rand random(7);
  std::string out = "left over";
  Reveal(RevealText(from, richText), RevealText(to, richText), progress, ScrambleCharacters(scramble, chars),
         random, out);
  return out;
}

TEST(TextRevealTest, WritesTheNewTextOverTheOldFromTheLeft) {
  struct Case {
    std::string from, to;
    float progress;
    std::string expected;
  };
  // Halves round up: 0.5 of "Hello" is 2.5 characters and shows 3. For "abcdef" to "XYZ" at 0.5,
  // 1.5 new characters become 2 and the length, on its way from 6 to 3, is 4.5 and becomes 5,
  // which leaves "cde" of the old text.
  const Case cases[] = {
      {"", "Hello", 0, ""},
      {"", "Hello", 0.4f, "He"},
      {"", "Hello", 0.5f, "Hel"},
      {"", "Hello", 1, "Hello"},
      {"ab", "WXYZ", 0.5f, "WX"},
      {"abcd", "WXYZ", 0.25f, "Wbcd"},
      // A longer old text gives up its surplus as the new one comes.
      {"abcdef", "XYZ", 0, "abcdef"},
      {"abcdef", "XYZ", 0.5f, "XYcde"},
      {"abcdef", "XYZ", 1, "XYZ"},
      {"abc", "", 0.5f, "ab"},
      {"abc", "", 1, ""},
      // Outside 0..1 the progress is clamped.
      {"abc", "XYZ", -1, "abc"},
      {"abc", "XYZ", 3, "XYZ"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from + " -> " + c.to + " at " + std::to_string(c.progress));
    EXPECT_EQ(Shown(c.from, c.to, c.progress), c.expected);
  }
}

TEST(TextRevealTest, CountsWholeUtf8CharactersAndNeverCutsOne) {
  EXPECT_EQ(Shown("", "网络连接", 0.5f), "网络");
  // One of two new characters is shown and the length is 3 on its way from 4 to 2, so the second
  // and third old characters remain.
  EXPECT_EQ(Shown("旧的文字", "ab", 0.5f), "a的文");
  const std::string text = "Connection 网络连接 ✓ 🎉";
  for (int i = 0; i <= 100; ++i) {
    const std::string shown = Shown("", text, static_cast<float>(i) / 100);
    ASSERT_EQ(text.compare(0, shown.size(), shown), 0);
    // A UTF-8 continuation byte has the top bits 10. If the first byte not shown is one, the cut
    // went through a character.
    ASSERT_TRUE(shown.size() == text.size() ||
                (static_cast<unsigned char>(text[shown.size()]) & 0xC0) != 0x80)
        << "cut inside a character at " << i;
  }
  // Bytes that start no well-formed character count one each rather than swallowing their neighbours.
  const RevealText broken(
      "\xE4\xBD"
      "A",
      false);
  // E4 announces three bytes but only BD follows before the A, so each byte counts alone. The
  // literal is split because \xBD directly followed by A would be read as one longer hex escape.
  EXPECT_EQ(broken.Count(), 3u);
}

TEST(TextRevealTest, RichTextTagsAreKeptWholeAndTakeNoTime) {
  const std::string to = "<color=red>AB</color>CD";
  EXPECT_EQ(RevealText(to, true).Count(), 4u);
  EXPECT_EQ(Shown("", to, 0.25f), "<color=red>A");
  // The closing tag waits for the next visible character: it is absent after B and arrives
  // together with C.
  EXPECT_EQ(Shown("", to, 0.5f), "<color=red>AB");
  EXPECT_EQ(Shown("", to, 0.75f), "<color=red>AB</color>C");
  EXPECT_EQ(Shown("", to, 1), to);
  // Without rich text a tag is just more characters.
  EXPECT_EQ(RevealText(to, false).Count(), to.size());
  // The whole string is 23 bytes, and a quarter of that, 5.75, rounds to the 6 of "<color".
  EXPECT_EQ(Shown("", to, 0.25f, false), "<color");
  // A "<" that no ">" closes is a character.
  EXPECT_EQ(RevealText("a < b", true).Count(), 5u);
  // The first "<" meets another "<" before any ">", so it and the "a" are two characters, while
  // "<b>" is a tag and counts nothing.
  EXPECT_EQ(RevealText("<a<b>", true).Count(), 2u);
}

TEST(TextRevealTest, ScramblingFillsThePlacesToComeFromItsCharacters) {
  struct Case {
    ScrambleMode mode;
    std::string chars;
    std::string allowed;
  };
  const Case cases[] = {
      {ScrambleMode::Numerals, "", "0123456789"},
      {ScrambleMode::Uppercase, "", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"},
      {ScrambleMode::Lowercase, "", "abcdefghijklmnopqrstuvwxyz"},
      {ScrambleMode::All, "", "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"},
      {ScrambleMode::Custom, "#*", "#*"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    // 0.4 of five characters gives "HE" and leaves three places to scramble. The size check below
    // also shows that the old text, eight characters long, does not shine through while
    // scrambling.
    const std::string shown = Shown("old text", "HELLO", 0.4f, true, c.mode, c.chars);
    ASSERT_EQ(shown.size(), 5u);
    EXPECT_EQ(shown.substr(0, 2), "HE");
    for (char ch : shown.substr(2)) EXPECT_NE(c.allowed.find(ch), std::string::npos) << ch;
    EXPECT_EQ(Shown("old text", "HELLO", 1, true, c.mode, c.chars), "HELLO");
  }
  // Custom characters are whole UTF-8 characters.
  const std::vector<std::string> stars = ScrambleCharacters(ScrambleMode::Custom, "★☆");
  EXPECT_EQ(stars, (std::vector<std::string>{"★", "☆"}));
  const std::string shown = Shown("", "abcd", 0.5f, true, ScrambleMode::Custom, "★☆");
  EXPECT_EQ(shown.substr(0, 2), "ab");
  // Two ASCII letters plus two stars of three bytes each, hence the steps of three in the loop
  // below.
  ASSERT_EQ(shown.size(), 2u + 2 * 3);
  for (std::size_t i = 2; i < shown.size(); i += 3) {
    const std::string ch = shown.substr(i, 3);
    EXPECT_TRUE(ch == "★" || ch == "☆") << ch;
  }
  // Custom without characters does not scramble.
  EXPECT_EQ(Shown("abcd", "WXYZ", 0.5f, true, ScrambleMode::Custom, ""), "WXcd");
  EXPECT_TRUE(ScrambleCharacters(ScrambleMode::None, "xyz").empty());
}

}  // namespace
}  // namespace tween
