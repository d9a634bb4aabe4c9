/*
 * Checks how a text of Lua table entries becomes a catalogue: which character runs count as an
 * entry, what a repeated path does, and whether lookups survive growth, copy and move. The fixed
 * cases go through Parse and compare whole entry lists, so order counts as well as content. The
 * last test builds random texts and takes the matches of a std::regex as the expected result,
 * which reaches near-misses that the fixed cases do not name.
 */
#include "update/catalogue.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "update/update_error.h"

namespace {

using update::Catalogue;
using update::LuaTableToDictionary;
using Entries = std::vector<Catalogue::Entry>;

// Starts from a new catalogue on each call, so no case sees the entries of another. A repeated
// path leaves it as an UpdateError.
Entries Parse(std::string_view text) {
  Catalogue catalogue;
  LuaTableToDictionary(text, catalogue);
  return catalogue.Entries();
}

struct ParseCase {
  const char* what;
  std::string text;
  Entries entries;
};

TEST(Catalogue, EntriesAreMatchedByTheTableEntryForm) {
  // A digest reaches to the last quote in its run of characters without white space. In "1"x"y z"
  // the run ends at the blank after y, and the last quote before that blank leaves 1"x as the
  // digest.
  const std::vector<ParseCase> cases = {
      {"no blanks", R"(["scripts/a"]="f2/ba")", {{"scripts/a", "f2/ba"}}},
      {"one blank each side", R"(["scripts/a"] = "f2/ba")", {{"scripts/a", "f2/ba"}}},
      {"tab and line feed as the blanks", "[\"a\"]\t=\n\"x\"", {{"a", "x"}}},
      {"two blanks before =", R"(["scripts/a"]  = "f2/ba")", {}},
      {"two blanks after =", R"(["scripts/a"] =  "f2/ba")", {}},
      {"one per line, text order kept",
       "return {\n  [\"scripts/b\"] = \"2\",\n  [\"scripts/a\"] = \"1\",\n}\n",
       {{"scripts/b", "2"}, {"scripts/a", "1"}}},
      {"two on one line without white space read as one", R"(["a"]="1"["b"]="2")", {{"a", R"(1"["b"]="2)"}}},
      {"two on one line with a blank between", R"(["a"]="1" ["b"]="2")", {{"a", "1"}, {"b", "2"}}},
      {"a comma after the digest is outside it", R"(["a"]="1",)", {{"a", "1"}}},
      {"the digest runs to the last quote before a blank", R"(["a"]="1"x"y z")", {{"a", R"(1"x)"}}},
      {"an empty path is no entry", R"([""]="1")", {}},
      {"an empty digest is no entry", "[\"a\"]=\"\"\n", {}},
      {"an unfinished entry is skipped, the next found", "[\"a\"]=\"1\n[\"b\"]=\"2\"", {{"b", "2"}}},
      {"a path may hold brackets and line breaks", "[\"a]\nb\"]=\"1\"", {{"a]\nb", "1"}}},
      {"nothing at all", "", {}},
      {"single quotes are not the form", "['a']='1'", {}},
  };
  for (const ParseCase& c : cases) EXPECT_EQ(Parse(c.text), c.entries) << c.what;
}

TEST(Catalogue, ARepeatedPathIsAnErrorNamingEntryAndPath) {
  Catalogue catalogue;
  // Something held beforehand, so that the Empty check at the end shows that a failed parse keeps
  // neither the old entry nor the two good ones it had read.
  catalogue.Add("old", "entry");
  try {
    LuaTableToDictionary("[\"scripts/a\"]=\"1\"\n[\"scripts/b\"]=\"2\"\n[\"scripts/a\"]=\"3\"\n", catalogue);
    FAIL() << "no error";
  } catch (const update::UpdateError& error) {
    EXPECT_STREQ(error.what(), "catalogue entry 3: path repeated: scripts/a");
  }
  EXPECT_TRUE(catalogue.Empty());
}

TEST(Catalogue, ParsingReplacesWhatTheMapHeld) {
  Catalogue catalogue;
  LuaTableToDictionary(R"(["a"]="1")", catalogue);
  LuaTableToDictionary(R"(["b"]="2")", catalogue);
  EXPECT_EQ(catalogue.Entries(), (Entries{{"b", "2"}}));
  EXPECT_EQ(catalogue.Find("a"), nullptr);
  // Find gives null for an unknown path, so the test must stop here before the next line
  // dereferences the result.
  ASSERT_NE(catalogue.Find("b"), nullptr);
  EXPECT_EQ(*catalogue.Find("b"), "2");
}

TEST(Catalogue, CopiesAndGrowthKeepEveryPathFindable) {
  // Short paths live inside the entries, which move as the catalogue grows and are new in a copy.
  Catalogue grown;
  for (int i = 0; i < 100; ++i) ASSERT_TRUE(grown.Add("p" + std::to_string(i), std::to_string(i)));
  // Add turns a repeated path down with false. The loop below then still expects 7 under p7, so
  // the refused digest must not replace the first.
  EXPECT_FALSE(grown.Add("p7", "again"));
  Catalogue copy;
  {
    // The original dies at the end of this block, so a copy that still looked its paths up through
    // the original's strings would read freed memory below.
    const Catalogue original = grown;
    copy = original;
  }
  Catalogue moved = std::move(grown);
  for (const Catalogue* catalogue : {&copy, &moved}) {
    for (int i = 0; i < 100; ++i) {
      const std::string* digest = catalogue->Find("p" + std::to_string(i));
      ASSERT_NE(digest, nullptr) << i;
      EXPECT_EQ(*digest, std::to_string(i));
    }
  }
}

// The rule is the regular expression below; the scanner must find what it finds on any text.
TEST(Catalogue, AgreesWithTheRegularExpressionOnRandomTexts) {
  // \S+ is greedy and gives characters back until a quote follows, hence the last quote of the
  // run; [^"]+ lets a path hold brackets and line breaks.
  const std::regex entry(R"re(\["([^"]+)"\]\s?=\s?"(\S+)")re");
  // Entries with every part varied or left out, and noise between them, so near-misses of every kind
  // come up often.
  const auto pick = [](std::mt19937& random, std::initializer_list<const char*> choices) {
    return std::string(choices.begin()[random() % choices.size()]);
  };
  // The seed is fixed and the standard defines the sequence of mt19937, so a failing text turns up
  // again in the next run.
  std::mt19937 random(20240611);
  for (int round = 0; round < 20000; ++round) {
    std::string text;
    const int entries = static_cast<int>(random() % 4);
    for (int i = 0; i < entries; ++i) {
      // Listing a choice three times among five makes it come up in about three of five draws,
      // which leaves enough entries whole to be matched.
      text += pick(random, {"[\"", "[\"", "[\"", "[", "\""});
      text += pick(random, {"a", "b/c", "", "a\"", "a]", "a\nb"});
      text += pick(random, {"\"]", "\"]", "\"]", "]", "\""});
      text += pick(random, {"", " ", "\t", "  ", "\n"});
      text += pick(random, {"=", "=", "=", "", "=="});
      text += pick(random, {"", " ", "\n", "  "});
      text += pick(random, {"\"", "\"", "\"", "", "\"\""});
      text += pick(random, {"x", "ab/cd", "", "x\"y", "\"", "x y", "x\"[\"b\"]=\"y"});
      text += pick(random, {"\"", "\"", "\"", "", "\"\""});
      text += pick(random, {"\n", " ", "", ",", "[", "x"});
    }

    Entries expected;
    bool repeated = false;
    std::set<std::string> paths;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), entry); it != std::sregex_iterator();
         ++it) {
      if (!paths.insert((*it)[1]).second) repeated = true;
      expected.push_back({(*it)[1], (*it)[2]});
    }
    // With a repeated path there is no entry list to compare; the parse has to throw instead.
    if (repeated) {
      Catalogue catalogue;
      EXPECT_THROW(LuaTableToDictionary(text, catalogue), update::UpdateError) << text;
    } else {
      EXPECT_EQ(Parse(text), expected) << text;
    }
  }
}

}  // namespace
