/*
 * Checks the settings store, typed values under text keys in a SQLite file, together with the
 * engine's own values, which are kept apart from them. Most tests open a store on a file in a
 * temporary folder, write through the setters and read back with a default that shows when a value
 * was not found. Others open a second store on the same file, end a process without closing it, or
 * feed it oversized texts and unusable files. The last one goes through Instance, whose file
 * follows Application::Configure.
 */
#include "engine/platform/stored_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/mman.h>

#include <climits>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/platform/application.h"
#include "support/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

using TempFolder = test_support::TempDir;

class StoredSettingsTest : public ::testing::Test {
 protected:
  fs::path File() const { return folder_.Path() / "settings.db"; }
  TempFolder folder_;
};

TEST_F(StoredSettingsTest, ValuesReadBackAsWritten) {
  StoredSettings settings(File());
  struct IntCase {
    const char* key;
    int value;
  };
  for (const IntCase& c :
       {IntCase{"zero", 0}, IntCase{"negative", -42}, IntCase{"max", INT_MAX}, IntCase{"min", INT_MIN}}) {
    // The default 7 is none of the stored values, so a read that finds nothing cannot pass by
    // chance.
    settings.SetInt(c.key, c.value);
    EXPECT_EQ(settings.GetInt(c.key, 7), c.value) << c.key;
  }

  struct FloatCase {
    const char* key;
    float value;
  };
  // Exact comparison is right here: every float fits a double, SQLite's real type, without loss.
  // 1e-40 is below the normal float range and would become 0 if subnormals were flushed.
  for (const FloatCase& c :
       {FloatCase{"third", 1.0f / 3.0f}, FloatCase{"negative", -2.5f}, FloatCase{"tiny", 1e-40f},
        FloatCase{"largest", std::numeric_limits<float>::max()},
        FloatCase{"infinite", -std::numeric_limits<float>::infinity()}}) {
    settings.SetFloat(c.key, c.value);
    EXPECT_EQ(settings.GetFloat(c.key, 7.0f), c.value) << c.key;
  }
  // SQLite turns a bound NaN into NULL; it must still read back as NaN, not as the default.
  settings.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(std::isnan(settings.GetFloat("nan", 7.0f)));

  struct StringCase {
    const char* key;
    std::string value;
  };
  // The text with a NUL is built with its length, as the literal alone would end after the a. The
  // empty text has to count as a stored value, which HasKey shows.
  for (const StringCase& c :
       {StringCase{"empty", ""}, StringCase{"ascii", "hello"}, StringCase{"unicode", "魔法飛船 Волшебный"},
        StringCase{"nul", std::string("a\0b", 3)}, StringCase{"long", std::string(100000, 'x')}}) {
    settings.SetString(c.key, c.value);
    EXPECT_EQ(settings.GetString(c.key, "default"), c.value) << c.key;
    EXPECT_TRUE(settings.HasKey(c.key)) << c.key;
  }
}

TEST_F(StoredSettingsTest, StringValuesAreEveryStringKeyAtOnce) {
  StoredSettings settings(File());
  settings.SetString("a", "1");
  settings.SetString("b", "");
  settings.SetInt("n", 3);
  settings.SetString("c", "x");
  // A key holds one value of one type, so this replaces the text x and takes c out of the result.
  settings.SetFloat("c", 1.5f);  // no longer a string
  settings.SetEngineValue("device", "kept apart");
  const std::unordered_map<std::string, std::string> expected{{"a", "1"}, {"b", ""}};
  EXPECT_EQ(settings.StringValues(), expected);
}

TEST_F(StoredSettingsTest, MissingKeysGiveTheDefault) {
  StoredSettings settings(File());
  EXPECT_EQ(settings.GetInt("missing"), 0);
  EXPECT_EQ(settings.GetInt("missing", -3), -3);
  EXPECT_EQ(settings.GetFloat("missing"), 0.0f);
  EXPECT_EQ(settings.GetFloat("missing", 1.5f), 1.5f);
  EXPECT_EQ(settings.GetString("missing"), "");
  EXPECT_EQ(settings.GetString("missing", "fallback"), "fallback");
  EXPECT_FALSE(settings.HasKey("missing"));
}

// Nothing is converted between types: the integer 5 is not read as 5.0, nor the text 5 as a
// number. The defaults differ from 5, so a conversion would show.
TEST_F(StoredSettingsTest, ReadingWithAnotherTypeGivesTheDefault) {
  StoredSettings settings(File());
  settings.SetInt("int", 5);
  settings.SetFloat("float", 5.0f);
  settings.SetString("string", "5");

  EXPECT_EQ(settings.GetFloat("int", -1.0f), -1.0f);
  EXPECT_EQ(settings.GetString("int", "d"), "d");
  EXPECT_EQ(settings.GetInt("float", -1), -1);
  EXPECT_EQ(settings.GetString("float", "d"), "d");
  EXPECT_EQ(settings.GetInt("string", -1), -1);
  EXPECT_EQ(settings.GetFloat("string", -1.0f), -1.0f);

  // A later write of another type replaces the type as well as the value.
  settings.SetString("int", "now text");
  EXPECT_EQ(settings.GetInt("int", -1), -1);
  EXPECT_EQ(settings.GetString("int"), "now text");
}

TEST_F(StoredSettingsTest, DeleteKeyAndDeleteAll) {
  StoredSettings settings(File());
  settings.SetInt("a", 1);
  settings.SetString("b", "2");
  settings.SetEngineValue("engine", "kept");

  settings.DeleteKey("a");
  EXPECT_FALSE(settings.HasKey("a"));
  EXPECT_EQ(settings.GetInt("a", -1), -1);
  EXPECT_TRUE(settings.HasKey("b"));
  // Deleting a key that does not exist is no error.
  settings.DeleteKey("never there");

  settings.DeleteAll();
  EXPECT_FALSE(settings.HasKey("b"));
  // The engine's own values are not settings: clearing the settings leaves them.
  EXPECT_EQ(settings.EngineValue("engine"), "kept");
  EXPECT_FALSE(settings.HasKey("engine"));

  settings.SetInt("a", 3);
  EXPECT_EQ(settings.GetInt("a"), 3);
}

TEST_F(StoredSettingsTest, ValuesSurviveClosingAndReopening) {
  {
    StoredSettings settings(File());
    settings.SetString("HostCodeVersion", "1.2.3");
    settings.SetInt("CurrentUserId", 123456);
    settings.SetFloat("Volume", 0.75f);
    settings.SetString("gone", "x");
    settings.DeleteKey("gone");
  }
  // The first store was closed at the end of the block above, so these values can only come from
  // the file.
  StoredSettings reopened(File());
  EXPECT_EQ(reopened.GetString("HostCodeVersion"), "1.2.3");
  EXPECT_EQ(reopened.GetInt("CurrentUserId"), 123456);
  EXPECT_EQ(reopened.GetFloat("Volume"), 0.75f);
  EXPECT_FALSE(reopened.HasKey("gone"));
}

TEST_F(StoredSettingsTest, WritesAreVisibleToAnotherConnectionAtOnce) {
  // Both stores are open on one file, so each read has to ask the database; a value remembered
  // from an earlier read would miss the other's write.
  StoredSettings writer(File());
  StoredSettings reader(File());
  EXPECT_FALSE(reader.HasKey("CdnVersion"));

  writer.SetString("CdnVersion", "17");
  EXPECT_EQ(reader.GetString("CdnVersion"), "17");
  writer.SetString("CdnVersion", "18");
  EXPECT_EQ(reader.GetString("CdnVersion"), "18");

  // A read must not leave its snapshot open: the reader's own write after another connection's
  // write would then be refused as stale.
  writer.SetInt("fromWriter", 1);
  reader.SetInt("fromReader", 1);
  EXPECT_EQ(writer.GetInt("fromReader"), 1);
  writer.DeleteAll();
  EXPECT_FALSE(reader.HasKey("CdnVersion"));

  // Has to be checked while the stores are open, since SQLite normally removes this file when the
  // last connection closes.
  EXPECT_TRUE(fs::exists(fs::path(File().string() + "-wal"))) << "the file is not in WAL mode";
}

TEST_F(StoredSettingsTest, AWriteSurvivesACrashRightAfterIt) {
  const fs::path file = File();
  // The block runs in a child process. abort ends it without running destructors, so the store is
  // never closed and whatever was put off until closing would be lost. The empty pattern accepts
  // any error output.
  EXPECT_EXIT(
      {
        StoredSettings settings(file);
        settings.SetString("catalogue", "ab/cdef");
        settings.SetInt("CurrentUserId", 99);
        std::abort();
      },
      ::testing::KilledBySignal(SIGABRT), "");
  StoredSettings reopened(file);
  EXPECT_EQ(reopened.GetString("catalogue"), "ab/cdef");
  EXPECT_EQ(reopened.GetInt("CurrentUserId"), 99);
}

TEST_F(StoredSettingsTest, KeysAndValuesAreStoredLiterally) {
  StoredSettings settings(File());
  // Keys have to reach SQLite as bound values with their length: quotes, SQL text and a parameter
  // mark are plain characters, and the empty key is a key like the others. The last is 3 + 1 + 6 =
  // 10 bytes long.
  const std::string keys[] = {
      "it's", "\"quoted\"", "'; DROP TABLE settings; --",   "x' OR '1'='1", "%", "a_c",
      "?1",   "",           std::string("nul\0inside", 10),
  };
  for (const std::string& key : keys) settings.SetString(key, "value of " + key);
  for (const std::string& key : keys) {
    EXPECT_EQ(settings.GetString(key), "value of " + key) << key;
  }
  // No pattern matching and no truncation at a NUL.
  EXPECT_FALSE(settings.HasKey("abc"));
  EXPECT_FALSE(settings.HasKey("nul"));
  // Used as a pattern, % would delete every key, so a_c must still be there afterwards.
  settings.DeleteKey("%");
  EXPECT_TRUE(settings.HasKey("a_c"));
  EXPECT_FALSE(settings.HasKey("%"));

  settings.SetString("sql", "'); DELETE FROM settings; --");
  EXPECT_EQ(settings.GetString("sql"), "'); DELETE FROM settings; --");
  EXPECT_TRUE(settings.HasKey("it's"));
}

// Texts longer than any SQLite value, without the memory: a read-only mapping of zero pages that the
// kernel reserves nothing for. A length cast to int once made SQLite store them cut short or empty.
class HugeText {
 public:
  // Sixteen bytes above 2^32, so that the largest size tested, 2^32 + 3, still lies inside the
  // mapping. This needs a 64-bit size_t.
  static constexpr std::size_t kSize = (std::size_t{1} << 32) + 16;
  HugeText() : data_(::mmap(nullptr, kSize, PROT_READ, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0)) {}
  ~HugeText() {
    // mmap reports failure with MAP_FAILED and not with null, hence the comparison here and in
    // Mapped.
    if (data_ != MAP_FAILED) ::munmap(data_, kSize);
  }
  // A copy would unmap the same range a second time.
  HugeText(const HugeText&) = delete;
  HugeText& operator=(const HugeText&) = delete;
  bool Mapped() const { return data_ != MAP_FAILED; }
  // n must not exceed kSize, and the view is valid only as long as this object lives.
  std::string_view First(std::size_t n) const { return {static_cast<const char*>(data_), n}; }

 private:
  void* data_;
};

TEST_F(StoredSettingsTest, AWriteTooLargeForSQLiteFailsAndLeavesTheOldValue) {
  HugeText huge;
  // Ends the test at once if the mapping failed, since a view from First would then start at an
  // invalid address.
  ASSERT_TRUE(huge.Mapped());
  StoredSettings settings(File());
  settings.SetString("catalogue", "old");
  settings.SetEngineValue("device", "old id");
  // The first size is one byte over SQLite's default limit of a thousand million. Cast to a 32-bit
  // int, 2^31 + 1 turns negative, which SQLite takes as up to the first NUL, here an empty text,
  // and 2^32 + 3 turns into 3.
  const std::vector<std::size_t> sizes = {1'000'000'001, (std::size_t{1} << 31) + 1,
                                          (std::size_t{1} << 32) + 3};
  for (std::size_t size : sizes) {
    SCOPED_TRACE(size);
    // The message has to name both the file and the key, so that a failure in a log can be traced.
    EXPECT_THAT([&] { settings.SetString("catalogue", huge.First(size)); },
                ::testing::ThrowsMessage<std::runtime_error>(
                    AllOf(HasSubstr(File().string()), HasSubstr("cannot write the setting 'catalogue'"))));
    EXPECT_EQ(settings.GetString("catalogue"), "old");
    EXPECT_THROW(settings.SetEngineValue("device", huge.First(size)), std::runtime_error);
    EXPECT_EQ(settings.EngineValue("device"), "old id");
    // The same sizes as keys: a key cut to nothing would be stored as the empty key, which the
    // check below would find.
    EXPECT_THROW(settings.SetInt(huge.First(size), 1), std::runtime_error);
    EXPECT_THROW(settings.HasKey(huge.First(size)), std::runtime_error);
    EXPECT_FALSE(settings.HasKey("")) << "no key was written in its place";
  }
  // The store has to stay usable after the refusals, with no failed statement in the way of the
  // next write.
  settings.SetString("catalogue", "new");
  EXPECT_EQ(settings.GetString("catalogue"), "new");
}

TEST_F(StoredSettingsTest, UnusableFilesAreErrorsNamingTheFile) {
  const fs::path notAFolder = folder_.Path() / "plain.txt";
  std::ofstream(notAFolder) << "just text";
  const fs::path garbage = folder_.Path() / "garbage.db";
  std::ofstream(garbage) << std::string(4096, 'g');

  // Three ways to fail: a parent that is a plain file, content that is no database, and a path
  // that is a folder.
  for (const fs::path& file : {notAFolder / "settings.db", garbage, folder_.Path()}) {
    try {
      StoredSettings settings(file);
      // SQLite may open a file without looking at its content, so the garbage may be noticed only
      // at the first access; the write belongs inside the try.
      settings.SetInt("k", 1);
      ADD_FAILURE() << "no error for " << file;
    } catch (const std::runtime_error& error) {
      EXPECT_THAT(error.what(), HasSubstr(file.string()));
    }
  }
}

TEST_F(StoredSettingsTest, MovedSettingsKeepWorking) {
  StoredSettings first(File());
  first.SetInt("a", 1);
  StoredSettings second = std::move(first);
  EXPECT_EQ(second.GetInt("a"), 1);
  StoredSettings third(folder_.Path() / "other.db");
  // Assigning over an open store has to give up its own file, other.db, and take the connection
  // and the path from second.
  third = std::move(second);
  third.SetInt("b", 2);
  EXPECT_EQ(third.GetInt("a"), 1);
  EXPECT_EQ(third.File(), File());
  // A store that was moved from has no database left and says so with a logic_error instead of
  // returning the default.
  EXPECT_THROW(first.GetInt("a"), std::logic_error);  // NOLINT(bugprone-use-after-move)
}

TEST_F(StoredSettingsTest, InstanceOpensTheConfiguredFile) {
  AppConfig config;
  config.dataPath = folder_.Path() / "files";
  config.settingsPath = folder_.Path() / "prefs" / "one.db";
  Application::Configure(config);
  StoredSettings::Instance().SetString("Language", "en_us");
  // The prefs folder did not exist before, so opening the store has to make it too.
  EXPECT_TRUE(fs::exists(config.settingsPath));

  config.settingsPath = folder_.Path() / "prefs" / "two.db";
  Application::Configure(config);
  // After Configure, Instance must have changed over to two.db; a store still open on one.db would
  // find the key.
  EXPECT_FALSE(StoredSettings::Instance().HasKey("Language"));
  EXPECT_EQ(StoredSettings::Instance().File(), config.settingsPath);

  Application::Configure(AppConfig{});
  // Opened directly and not through Instance, to show that the first file kept its value through
  // the change.
  EXPECT_EQ(StoredSettings(folder_.Path() / "prefs" / "one.db").GetString("Language"), "en_us");
}

}  // namespace
}  // namespace engine
