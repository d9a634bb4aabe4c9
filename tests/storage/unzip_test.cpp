#include "storage/unzip.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "storage/file_system.h"
#include "temp_folder.h"
#include "zip_builder.h"

namespace fs = std::filesystem;

namespace {

struct CallbackRecord {
  int calls = 0;
  bool ok = false;
  std::string message = "unset";
  FileSystem::UnzipCallback Callback() {
    return [this](bool result, const std::string& text) {
      ++calls;
      ok = result;
      message = text;
    };
  }
};

const std::vector<ZipTestEntry> kGameArchive = {
    {"readme.txt", "stored text"},
    {"scripts/", ""},
    {"scripts/main.lua", std::string(5000, 'x') + "return 1", true},
    {"scripts/deep/er/util.lua", "local M = {} return M", true},
    {"empty/", ""},
    {"zero.bin", ""},
};

class UnzipTest : public ::testing::Test {
 protected:
  TempFolder folder;
};

TEST_F(UnzipTest, ExtractsStoredAndDeflatedEntriesWithTheirFoldersThenCallsBackOnce) {
  BuildZip(folder / "game.zip", kGameArchive);
  CallbackRecord record;
  FileSystem::Unzip(folder / "game.zip", folder / "out/new", record.Callback());

  EXPECT_EQ(record.calls, 1);
  EXPECT_TRUE(record.ok);
  EXPECT_EQ(record.message, "");
  const fs::path out = folder.Path() / "out/new";
  EXPECT_EQ(ReadTestFile(out / "readme.txt"), "stored text");
  EXPECT_EQ(ReadTestFile(out / "scripts/main.lua"), std::string(5000, 'x') + "return 1");
  EXPECT_EQ(ReadTestFile(out / "scripts/deep/er/util.lua"), "local M = {} return M");
  EXPECT_TRUE(fs::is_directory(out / "empty"));
  EXPECT_TRUE(fs::is_regular_file(out / "zero.bin"));
  EXPECT_EQ(fs::file_size(out / "zero.bin"), 0u);
}

TEST_F(UnzipTest, AnArchiveOverOneOfItsFilesFailsWithoutCallingBackOrOverwriting) {
  BuildZip(folder / "game.zip", kGameArchive);
  fs::create_directories(folder / "out/scripts");
  WriteTestFile(folder / "out/scripts/main.lua", "mine");
  CallbackRecord record;
  try {
    FileSystem::Unzip(folder / "game.zip", folder / "out", record.Callback());
    FAIL() << "an existing target must not be overwritten";
  } catch (const fs::filesystem_error& error) {
    EXPECT_EQ(error.path1(), folder.Path() / "out/scripts/main.lua");
    EXPECT_NE(std::string(error.what()).find("scripts/main.lua"), std::string::npos);
  }
  EXPECT_EQ(record.calls, 0);
  EXPECT_EQ(ReadTestFile(folder / "out/scripts/main.lua"), "mine");
  // Refused before anything was written.
  EXPECT_FALSE(fs::exists(folder / "out/readme.txt"));
}

TEST_F(UnzipTest, AnEntryLeadingOutsideIsRefusedAndNothingIsWritten) {
  const std::string names[] = {"../escape.txt", "a/../../escape.txt", "/tmp/escape.txt", "a\\..\\escape.txt"};
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    TempFolder local;
    BuildZip(local / "bad.zip", {{"first.txt", "fine"}, {name, "evil"}});
    CallbackRecord record;
    try {
      FileSystem::Unzip(local / "bad.zip", local / "out/inner", record.Callback());
      FAIL() << "the entry must be refused";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(name), std::string::npos) << error.what();
    }
    EXPECT_EQ(record.calls, 0);
    EXPECT_FALSE(fs::exists(local / "out/escape.txt"));
    EXPECT_FALSE(fs::exists(local / "escape.txt"));
    EXPECT_FALSE(fs::exists(local / "out/inner/first.txt"));
  }
  EXPECT_FALSE(fs::exists("/tmp/escape.txt"));
}

TEST(ZipEntryName, StaysBelowTheOutputFolder) {
  struct Case {
    const char* name;
    bool safe;
  };
  const Case cases[] = {
      {"a.txt", true},   {"dir/", true},  {"a/b/c.lua", true}, {"./a", true},           {"a..b/..c", true},
      {"", false},       {"/abs", false}, {"..", false},       {"../a", false},         {"a/..", false},
      {"a/../b", false}, {"a\\b", false}, {"\\abs", false},    {"a/b/../../..", false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsSafeZipEntryName(c.name), c.safe) << '"' << c.name << '"';
}

TEST_F(UnzipTest, UnreadableArchivesFailNamingThePath) {
  CallbackRecord record;
  const std::string missing = folder / "missing.zip";
  try {
    FileSystem::Unzip(missing, folder / "out", record.Callback());
    FAIL();
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find(missing), std::string::npos) << error.what();
  }
  WriteTestFile(folder / "text.zip", "this is not an archive at all, just text");
  EXPECT_THROW(FileSystem::Unzip(folder / "text.zip", folder / "out", record.Callback()), std::runtime_error);
  EXPECT_EQ(record.calls, 0);
  EXPECT_FALSE(fs::exists(folder / "out"));
}

TEST_F(UnzipTest, AMissingCallbackIsSkipped) {
  BuildZip(folder / "one.zip", {{"a", "b"}});
  EXPECT_NO_THROW(FileSystem::Unzip(folder / "one.zip", folder / "out", nullptr));
  EXPECT_EQ(ReadTestFile(folder / "out/a"), "b");
}

class ZipArchiveTest : public ::testing::Test {
 protected:
  ZipArchive OpenInMemory(const std::vector<ZipTestEntry>& entries) {
    BuildZip(folder / "memory.zip", entries);
    std::string bytes = ReadTestFile(folder / "memory.zip");
    fs::remove(folder / "memory.zip");
    return ZipArchive::OpenMemory(ToBytes(bytes), "core archive");
  }
  TempFolder folder;
};

TEST_F(ZipArchiveTest, FindsAndReadsEntriesFromMemory) {
  ZipArchive archive = OpenInMemory(kGameArchive);
  ASSERT_EQ(archive.EntryCount(), kGameArchive.size());
  for (std::size_t i = 0; i < kGameArchive.size(); ++i) {
    EXPECT_EQ(archive.EntryName(i), kGameArchive[i].name);
    EXPECT_EQ(archive.IsFolder(i), kGameArchive[i].name.back() == '/');
  }
  // One buffer read into again and again takes each entry's exact size.
  engine::Bytes buffer;
  for (const char* name : {"scripts/main.lua", "readme.txt", "zero.bin", "scripts/deep/er/util.lua"}) {
    SCOPED_TRACE(name);
    auto index = archive.Find(name);
    ASSERT_TRUE(index.has_value());
    archive.Read(*index, buffer);
    const auto& entry = *std::find_if(kGameArchive.begin(), kGameArchive.end(),
                                      [&](const ZipTestEntry& e) { return e.name == name; });
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), entry.content);
  }
  EXPECT_FALSE(archive.Find("missing.lua").has_value());
  EXPECT_FALSE(archive.Find(std::string_view("readme.txt\0x", 12)).has_value());
}

TEST_F(ZipArchiveTest, SurvivesBeingMoved) {
  ZipArchive first = OpenInMemory({{"a.lua", "return 'a'", true}});
  ZipArchive second = std::move(first);
  ZipArchive third = OpenInMemory({{"b.lua", "b"}});
  third = std::move(second);
  engine::Bytes out;
  third.Read(*third.Find("a.lua"), out);
  EXPECT_EQ(std::string(out.begin(), out.end()), "return 'a'");
  EXPECT_EQ(third.Origin(), "core archive");
}

TEST_F(ZipArchiveTest, ACorruptedEntryFailsItsChecksumInsteadOfReadingBack) {
  BuildZip(folder / "stored.zip", {{"data.bin", "0123456789abcdef"}});
  std::string bytes = ReadTestFile(folder / "stored.zip");
  const std::size_t at = bytes.find("0123456789abcdef");
  ASSERT_NE(at, std::string::npos);
  bytes[at + 3] = 'X';
  ZipArchive archive = ZipArchive::OpenMemory(ToBytes(bytes), "damaged download");
  engine::Bytes out;
  try {
    archive.Read(0, out);
    FAIL() << "a damaged entry must not read as good";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("damaged download"), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("data.bin"), std::string::npos) << error.what();
  }
  // The extraction reads through the same check.
  EXPECT_THROW(archive.ExtractTo(folder.Path() / "out"), std::runtime_error);
  EXPECT_FALSE(fs::exists(folder.Path() / "out/data.bin"))
      << "no damaged file is left under the entry's name";
}

TEST_F(ZipArchiveTest, MemoryThatIsNoArchiveFailsNamingItsOrigin) {
  try {
    ZipArchive::OpenMemory(ToBytes("PK but not really an archive"), "packaged core");
    FAIL();
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("packaged core"), std::string::npos) << error.what();
  }
}

TEST_F(ZipArchiveTest, ExtractsFromMemoryToo) {
  ZipArchive archive = OpenInMemory({{"x/y.txt", "why", true}});
  archive.ExtractTo(folder.Path() / "out");
  EXPECT_EQ(ReadTestFile(folder.Path() / "out/x/y.txt"), "why");
}

}  // namespace
