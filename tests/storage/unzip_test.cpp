/*
 * Checks that zip archives are read and extracted completely or not at all. Archives are made on
 * the spot, either as regular ones or as raw ones whose entries repeat names or declare wrong
 * sizes. They are then passed to FileSystem::Unzip, which works on files and reports through a
 * callback, or to ZipArchive, which also opens archives from memory. After a failure the tests
 * list the output folder to show that it did not change. Size limits are one setting for the whole
 * process, so a scoped helper changes and restores them, and the memory tests run in a child
 * process with a ceiling.
 */
#include "storage/unzip.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "child_run.h"
#include "storage/file_system.h"
#include "temp_folder.h"
#include "zip_builder.h"

namespace fs = std::filesystem;

namespace {

// Counts calls and keeps the last result. The function from Callback holds a pointer to this
// record, so the record must stay in place and outlive the extraction.
struct CallbackRecord {
  int calls = 0;
  bool ok = false;
  // This starting text differs from the empty message of a successful call, so a callback that
  // never ran cannot pass for success.
  std::string message = "unset";
  FileSystem::UnzipCallback Callback() {
    return [this](bool result, const std::string& text) {
      ++calls;
      ok = result;
      message = text;
    };
  }
};

// A name ending in '/' is a folder. There is no entry for scripts/deep/ or scripts/deep/er/, so an
// extraction has to derive these folders from the path of util.lua. empty/ exists only through its
// own entry, and zero.bin is a file without data.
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

// Every path below root, folders with a trailing '/', sorted.
std::vector<std::string> Listing(const fs::path& root) {
  // A missing root gives an empty list, the same as an empty folder. Links are not entered, and a
  // link to a folder appears without the slash, so the lists can tell the two apart.
  std::vector<std::string> names;
  if (!fs::exists(root)) return names;
  for (const auto& entry : fs::recursive_directory_iterator(root)) {
    std::string name = entry.path().lexically_relative(root).string();
    if (entry.is_directory() && !entry.is_symlink()) name += '/';
    names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// The text of what action throws, or "no error".
template <typename Action>
std::string ErrorOf(Action&& action) {
  // Used where both the failure and its wording matter. A call that succeeds gives "no error",
  // which then fails the search for the expected message and is printed with it.
  try {
    action();
  } catch (const std::exception& error) {
    return error.what();
  }
  return "no error";
}

// The old limits are read in the initialiser list, before SetLimits replaces them, and the
// destructor puts them back even when a test returns early.
class ScopedZipLimits {
 public:
  explicit ScopedZipLimits(const ZipLimits& limits) : saved_(ZipArchive::Limits()) {
    ZipArchive::SetLimits(limits);
  }
  ~ScopedZipLimits() { ZipArchive::SetLimits(saved_); }

 private:
  ZipLimits saved_;
};

// An archive as bytes, with the one entry's content deflated but its declared size replaced.
std::string LyingArchive(const std::string& content, std::uint64_t declaredSize, bool deflate = true) {
  // The entry is first built correctly from the content and only then is the declared size
  // changed, so the data itself stays intact and the size is the single lie.
  RawZipEntry entry = EntryAsStored("x.bin", content, deflate);
  entry.declaredSize = declaredSize;
  return RawZip({entry});
}

TEST_F(UnzipTest, ExtractsStoredAndDeflatedEntriesWithTheirFoldersThenCallsBackOnce) {
  BuildZip(folder / "game.zip", kGameArchive);
  CallbackRecord record;
  // Neither out nor new exists yet; the extraction creates the whole output path.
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
  // The clash is with the third entry. If entries were written as they come, readme.txt, the first
  // one, would already be on disk when the clash is found.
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
    // A fresh folder per name keeps traces of one case from hiding the result of another.
    TempFolder local;
    // The good entry comes first, so its absence afterwards proves that names are checked before
    // anything is written.
    BuildZip(local / "bad.zip", {{"first.txt", "fine"}, {name, "evil"}});
    CallbackRecord record;
    try {
      // The output lies two levels deep, so an entry that climbs one level would land in
      // local/out, where the checks below can see it.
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

TEST_F(UnzipTest, ALinkInTheOutputFolderCannotLeadAnEntryOutsideIt) {
  fs::create_directories(folder.Path() / "out");
  fs::create_directories(folder.Path() / "elsewhere");
  fs::create_directory_symlink(folder.Path() / "elsewhere", folder.Path() / "out/link");
  // The text of link/x.txt looks harmless; only resolving the link on disk shows that the file
  // would land in elsewhere.
  BuildZip(folder / "bad.zip", {{"first.txt", "fine"}, {"link/x.txt", "evil"}});
  CallbackRecord record;
  const std::string error =
      ErrorOf([&] { FileSystem::Unzip(folder / "bad.zip", folder / "out", record.Callback()); });
  EXPECT_NE(error.find("link/x.txt"), std::string::npos) << error;
  EXPECT_NE(error.find("outside"), std::string::npos) << error;
  EXPECT_EQ(record.calls, 0);
  EXPECT_EQ(Listing(folder.Path() / "elsewhere"), std::vector<std::string>{});
  EXPECT_EQ(Listing(folder.Path() / "out"), std::vector<std::string>{"link"});
}

TEST_F(UnzipTest, ALinkThatStaysInsideTheOutputFolderIsFollowed) {
  fs::create_directories(folder.Path() / "out/real");
  fs::create_directory_symlink("real", folder.Path() / "out/alias");
  BuildZip(folder / "good.zip", {{"alias/x.txt", "through the link"}});
  FileSystem::Unzip(folder / "good.zip", folder / "out", nullptr);
  EXPECT_EQ(ReadTestFile(folder / "out/real/x.txt"), "through the link");
  EXPECT_TRUE(fs::is_symlink(folder.Path() / "out/alias"));
  // The file is listed once, below real/, and alias without a slash, so the link was followed and
  // not replaced by a folder.
  EXPECT_EQ(Listing(folder.Path() / "out"), (std::vector<std::string>{"alias", "real/", "real/x.txt"}));
}

TEST_F(UnzipTest, AnArchiveNamingOneTargetTwiceIsRefusedBeforeAnythingIsWritten) {
  const RawZipEntry first = EntryAsStored("a.txt", "first", false);
  const RawZipEntry second = EntryAsStored("a.txt", "second", false);
  const RawZipEntry folderFile = EntryAsStored("d", "a file", false);
  const RawZipEntry inFolder = EntryAsStored("d/b.txt", "inside", false);
  struct Case {
    const char* what;
    std::string archive;
    const char* named;
  };
  // The second entry of each pair is the one reported. In the last case d would have to be both a
  // file and a folder.
  const Case cases[] = {
      {"one name twice", RawZip({first, second}), "a.txt"},
      {"two spellings of one path", RawZip({first, EntryAsStored("./a.txt", "again", false)}), "./a.txt"},
      {"a file that another entry needs as a folder", RawZip({folderFile, inFolder}), "d/b.txt"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder local;
    WriteTestFile(local / "twice.zip", c.archive);
    fs::create_directory(local.Path() / "existing");
    // One output folder exists and the other would need two new levels; the listing of the parent
    // must be the same after both, so no folder may be created before the refusal.
    for (const char* out : {"existing", "new/out"}) {
      SCOPED_TRACE(out);
      const std::string error =
          ErrorOf([&] { FileSystem::Unzip(local / "twice.zip", local / out, nullptr); });
      EXPECT_NE(error.find(c.named), std::string::npos) << error;
      EXPECT_EQ(Listing(local.Path()), (std::vector<std::string>{"existing/", "twice.zip"}));
    }
  }
}

// Whatever fails, and wherever, the output is left as it was: no entry before the failing one, no
// folder made for the extraction, no working folder.
TEST_F(UnzipTest, AFailureAfterSomeEntriesLeavesTheOutputAsItWas) {
  BuildZip(folder / "damaged.zip",
           {{"first.txt", "fine"}, {"sub/second.txt", "fine too"}, {"last.bin", "0123456789abcdef"}});
  std::string bytes = ReadTestFile(folder / "damaged.zip");
  // The content is stored uncompressed, so it can be found in the archive as plain text. Changing
  // its fourth character, 3 to X, leaves the structure intact and breaks only the data of the last
  // entry.
  bytes[bytes.find("0123456789abcdef") + 3] = 'X';
  WriteTestFile(folder / "damaged.zip", bytes);
  fs::create_directories(folder.Path() / "existing/sub");
  WriteTestFile(folder / "existing/mine.txt", "mine");

  // The three outputs are an existing folder, a path with three missing levels, and a new folder
  // inside an existing one. Cleaning up must remove just the levels that the extraction made, so
  // existing/sub stays.
  for (const char* out : {"existing", "new/deeper/out", "existing/sub/new"}) {
    SCOPED_TRACE(out);
    CallbackRecord record;
    const std::string error =
        ErrorOf([&] { FileSystem::Unzip(folder / "damaged.zip", folder / out, record.Callback()); });
    EXPECT_NE(error.find("last.bin"), std::string::npos) << error;
    EXPECT_EQ(record.calls, 0);
    EXPECT_EQ(Listing(folder.Path()),
              (std::vector<std::string>{"damaged.zip", "existing/", "existing/mine.txt", "existing/sub/"}));
  }
}

TEST_F(UnzipTest, AnExtractionIntoAnExistingFolderLeavesOnlyItsEntriesBehind) {
  fs::create_directories(folder.Path() / "out/scripts");
  WriteTestFile(folder / "out/scripts/old.lua", "old");
  BuildZip(folder / "game.zip", kGameArchive);
  FileSystem::Unzip(folder / "game.zip", folder / "out", nullptr);
  // The list is complete, so a working folder left behind would show up, and old.lua must survive
  // inside a folder that the archive also fills.
  EXPECT_EQ(Listing(folder.Path() / "out"),
            (std::vector<std::string>{"empty/", "readme.txt", "scripts/", "scripts/deep/", "scripts/deep/er/",
                                      "scripts/deep/er/util.lua", "scripts/main.lua", "scripts/old.lua",
                                      "zero.bin"}));
  EXPECT_EQ(ReadTestFile(folder / "out/scripts/old.lua"), "old");
}

TEST_F(UnzipTest, AnEntryLongerOrShorterThanItDeclaresIsRefused) {
  const std::string content(1000, 'x');
  struct Case {
    const char* what;
    std::string archive;
    const char* error;
  };
  // The content has 1000 bytes: declaring 10 makes the data run over, and declaring 2000 makes it
  // end early.
  const Case cases[] = {
      {"deflated, longer", LyingArchive(content, 10), "longer than its declared size"},
      {"deflated, shorter", LyingArchive(content, 2000), "ends before its declared size"},
      {"stored, longer", LyingArchive(content, 10, false), "longer than its declared size"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteTestFile(folder / "lying.zip", c.archive);
    std::string error = ErrorOf([&] { FileSystem::Unzip(folder / "lying.zip", folder / "out", nullptr); });
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(folder.Path() / "out"));
    // The same archive is read from memory as well, so the size check has to hold without an
    // extraction to disk.
    error = ErrorOf([&] {
      engine::Bytes out;
      ZipArchive::OpenMemory(ToBytes(c.archive), "download").Read(0, out);
    });
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
}

// A few hundred bytes of headers may claim gigabytes or terabytes; neither the claim nor the data may
// cost that much memory. The child process has 64 MiB to spend.
TEST(ZipSizeLimits, ArchivesDeclaringHugeEntriesAreRefusedWithoutTheMemory) {
  // The first size is 2 TiB, more than 32 bits can hold; the second is 2 GiB, which still fits.
  // Both exceed the default limit of 256 MiB for one entry, which is 268435456 bytes.
  const std::uint64_t sizes[] = {std::uint64_t{1} << 41, std::uint64_t{2} << 30};
  for (std::uint64_t declared : sizes) {
    SCOPED_TRACE(declared);
    const std::string archive = LyingArchive("abc", declared);
    EXPECT_LT(archive.size(), 200u);
    TempFolder folder;
    WriteTestFile(folder / "huge.zip", archive);
    // The child joins both errors with a line break, so a single comparison covers reading from
    // memory and extracting from a file.
    ChildOutcome outcome = RunInChild({.memoryCeiling = std::size_t{64} << 20}, [&] {
      std::string errors = ErrorOf([&] {
        engine::Bytes out;
        ZipArchive::OpenMemory(ToBytes(archive), "download").Read(0, out);
      });
      errors += "\n" + ErrorOf([&] { FileSystem::Unzip(folder / "huge.zip", folder / "out", nullptr); });
      return errors;
    });
    // A child that ran out of memory and was killed would return no usable text, so its normal
    // exit is asserted first.
    ASSERT_TRUE(outcome.exited) << "the child died: " << outcome.text;
    const std::string expected = "declares " + std::to_string(declared) + " bytes, more than the 268435456";
    EXPECT_EQ(outcome.text, "ZipArchive: download: entry \"x.bin\" " + expected +
                                " an entry may unpack to\nZipArchive: " + (folder / "huge.zip") +
                                ": entry \"x.bin\" " + expected + " an entry may unpack to");
    EXPECT_FALSE(fs::exists(folder.Path() / "out"));
  }
}

// With limits that let such a claim through, what is read still grows with the data.
TEST(ZipSizeLimits, AReadGrowsWithTheDataNotWithTheDeclaredSize) {
  // The three values are the limits for one entry, for the total and for the ratio. At 2^50 each,
  // even the 2 TiB claim passes, and only the way Read allocates keeps the child under its
  // ceiling.
  ScopedZipLimits unbounded({std::uint64_t{1} << 50, std::uint64_t{1} << 50, std::uint64_t{1} << 50});
  for (std::uint64_t declared : {std::uint64_t{1} << 41, std::uint64_t{2} << 30}) {
    SCOPED_TRACE(declared);
    const std::string archive = LyingArchive("abc", declared);
    ChildOutcome outcome = RunInChild({.memoryCeiling = std::size_t{64} << 20}, [&] {
      return ErrorOf([&] {
        engine::Bytes out;
        ZipArchive::OpenMemory(ToBytes(archive), "download").Read(0, out);
      });
    });
    ASSERT_TRUE(outcome.exited) << "the child died: " << outcome.text;
    // Reading gets as far as the end of the three real bytes and fails there. Reserving the
    // declared size up front would have hit the memory ceiling instead.
    EXPECT_EQ(outcome.text, "ZipArchive: download: entry \"x.bin\": ends before its declared size");
  }
}

TEST_F(UnzipTest, AnArchiveUnpackingToFarMoreThanItsSizeIsRefused) {
  BuildZip(folder / "bomb.zip", {{"zeros.bin", std::string(std::size_t{8} << 20, '\0'), true}});
  // 8 MiB from less than 64 KiB is a ratio above 128, so the limit of 100 is certain to apply. The
  // entry is far below the size limits, which leaves the ratio as the only reason to refuse.
  ASSERT_LT(fs::file_size(folder.Path() / "bomb.zip"), std::uintmax_t{64} << 10);
  std::string error = ErrorOf([&] { FileSystem::Unzip(folder / "bomb.zip", folder / "out", nullptr); });
  EXPECT_NE(error.find("more than 100 times its size"), std::string::npos) << error;
  EXPECT_FALSE(fs::exists(folder.Path() / "out"));
  // From memory, the refusal already comes on opening, before an entry is read.
  error = ErrorOf([&] { ZipArchive::OpenMemory(ToBytes(ReadTestFile(folder / "bomb.zip")), "download"); });
  EXPECT_NE(error.find("more than 100 times its size"), std::string::npos) << error;

  // Text deflates far less than the limit allows.
  std::mt19937 random(7);
  std::string text;
  while (text.size() < (std::size_t{3} << 20)) {
    text += "local v" + std::to_string(random() % 100000) + " = " + std::to_string(random()) + "\n";
  }
  BuildZip(folder / "text.zip", {{"big.lua", text, true}});
  FileSystem::Unzip(folder / "text.zip", folder / "out", nullptr);
  EXPECT_EQ(fs::file_size(folder.Path() / "out/big.lua"), text.size());
}

TEST_F(UnzipTest, TheLimitsAreASettingOfTheRunningHost) {
  // These are the defaults: 256 MiB for one entry, 1 GiB for the whole archive and a ratio of 100.
  EXPECT_EQ(ZipArchive::Limits().maxEntrySize, std::uint64_t{256} << 20);
  EXPECT_EQ(ZipArchive::Limits().maxTotalSize, std::uint64_t{1} << 30);
  EXPECT_EQ(ZipArchive::Limits().maxRatio, 100u);
  {
    // Limits for this block only: 1000 bytes an entry, 1500 in total, ratio 100.
    ScopedZipLimits small({1000, 1500, 100});
    struct Case {
      std::vector<ZipTestEntry> entries;
      const char* error;
    };
    // Two entries of 700 bytes make 1400 and pass. Two of 800 each stay under 1000 but add up to
    // 1600, over the total. One of 1001 breaks the entry limit by a single byte.
    const Case cases[] = {
        {{{"a", std::string(700, 'a')}, {"b", std::string(700, 'b')}}, "no error"},
        {{{"a", std::string(800, 'a')}, {"b", std::string(800, 'b')}}, "more than the 1500 bytes"},
        {{{"a", std::string(1001, 'a')}}, "more than the 1000 an entry"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.error);
      TempFolder local;
      BuildZip(local / "a.zip", c.entries);
      const std::string error = ErrorOf([&] { FileSystem::Unzip(local / "a.zip", local / "out", nullptr); });
      EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
  }
  // The inner scope has ended, so the default must be back.
  EXPECT_EQ(ZipArchive::Limits().maxEntrySize, std::uint64_t{256} << 20);
  // A ratio of 0 is rejected as an invalid setting, by an exception.
  EXPECT_THROW(ZipArchive::SetLimits({1, 1, 0}), std::invalid_argument);
}

TEST(ZipEntryName, StaysBelowTheOutputFolder) {
  struct Case {
    const char* name;
    bool safe;
  };
  // Any component that is exactly ".." is refused, even in a/../b, which would end up inside the
  // folder. Dots within a longer name, as in a..b/..c, are fine. Backslashes are refused wherever
  // they stand.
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
  // The file can be opened but is no archive, so this failure comes from parsing, not from a
  // missing file.
  WriteTestFile(folder / "text.zip", "this is not an archive at all, just text");
  EXPECT_THROW(FileSystem::Unzip(folder / "text.zip", folder / "out", record.Callback()), std::runtime_error);
  // One record serves both calls, so a count of 0 covers the missing file and the text file
  // together.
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
  // The file is deleted before the archive is opened, so later reads can come only from memory.
  // The bytes passed in are a temporary, so the archive must hold data that outlasts this
  // function.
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
  // Entries keep the order in which they were added, and folder entries count as well.
  for (std::size_t i = 0; i < kGameArchive.size(); ++i) {
    EXPECT_EQ(archive.EntryName(i), kGameArchive[i].name);
    EXPECT_EQ(archive.IsFolder(i), kGameArchive[i].name.back() == '/');
  }
  // One buffer read into again and again takes each entry's exact size.
  engine::Bytes buffer;
  // The order makes the buffer shrink from 5008 bytes to 11, then to 0, and grow again to 21;
  // stale bytes from an earlier entry would show in the comparison.
  for (const char* name : {"scripts/main.lua", "readme.txt", "zero.bin", "scripts/deep/er/util.lua"}) {
    SCOPED_TRACE(name);
    auto index = archive.Find(name);
    ASSERT_TRUE(index.has_value());
    archive.Read(*index, buffer);
    // The result is dereferenced without a check, because each name in the loop is taken from
    // kGameArchive.
    const auto& entry = *std::find_if(kGameArchive.begin(), kGameArchive.end(),
                                      [&](const ZipTestEntry& e) { return e.name == name; });
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), entry.content);
  }
  EXPECT_FALSE(archive.Find("missing.lua").has_value());
  // The length 12 includes the NUL and the x after it. A lookup that stopped at the NUL would
  // wrongly find readme.txt.
  EXPECT_FALSE(archive.Find(std::string_view("readme.txt\0x", 12)).has_value());
}

TEST_F(ZipArchiveTest, SurvivesBeingMoved) {
  ZipArchive first = OpenInMemory({{"a.lua", "return 'a'", true}});
  ZipArchive second = std::move(first);
  ZipArchive third = OpenInMemory({{"b.lua", "b"}});
  // This assigns over an archive that is already open, so its old content has to give way
  // completely: a.lua must be found and readable, and the origin text must move along.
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
  // The directory of the archive is untouched, so opening succeeds and the damage is found only
  // when the entry's data is read.
  bytes[at + 3] = 'X';
  ZipArchive archive = ZipArchive::OpenMemory(ToBytes(bytes), "damaged download");
  engine::Bytes out;
  try {
    archive.Read(0, out);
    FAIL() << "a damaged entry must not read as good";
  } catch (const std::runtime_error& error) {
    // The text must give both the origin and the entry, as an archive in memory has no path to
    // identify it.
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
    // Zip signatures begin with PK, so this checks that two matching letters are not enough to be
    // accepted.
    ZipArchive::OpenMemory(ToBytes("PK but not really an archive"), "packaged core");
    FAIL();
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("packaged core"), std::string::npos) << error.what();
  }
}

TEST_F(ZipArchiveTest, ExtractsFromMemoryToo) {
  ZipArchive archive = OpenInMemory({{"x/y.txt", "why", true}});
  // The output folder and the folder x are both missing at first and are created on the way.
  archive.ExtractTo(folder.Path() / "out");
  EXPECT_EQ(ReadTestFile(folder.Path() / "out/x/y.txt"), "why");
}

}  // namespace
