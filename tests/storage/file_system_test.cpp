#include "storage/file_system.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/log.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

// Runs action, expecting a filesystem error that names the operation and the path.
void ExpectFailureNaming(const std::function<void()>& action, const std::string& operation,
                         const std::string& path) {
  try {
    action();
    ADD_FAILURE() << operation << " on " << path << " should have failed";
  } catch (const fs::filesystem_error& error) {
    const std::string what = error.what();
    EXPECT_NE(what.find(operation), std::string::npos) << what;
    EXPECT_NE(what.find(path), std::string::npos) << what;
  }
}

class FileSystemTest : public ::testing::Test {
 protected:
  TempFolder folder;
};

TEST_F(FileSystemTest, ExistsIsForFilesAndDirectoryExistsForFolders) {
  WriteTestFile(folder / "file", "x");
  fs::create_directory(folder / "dir");
  EXPECT_TRUE(FileSystem::Exists(folder / "file"));
  EXPECT_FALSE(FileSystem::Exists(folder / "dir"));
  EXPECT_FALSE(FileSystem::Exists(folder / "missing"));
  EXPECT_TRUE(FileSystem::DirectoryExists(folder / "dir"));
  EXPECT_FALSE(FileSystem::DirectoryExists(folder / "file"));
  EXPECT_FALSE(FileSystem::DirectoryExists(folder / "missing"));
}

TEST_F(FileSystemTest, DeleteRemovesAFileAndIgnoresAMissingOne) {
  WriteTestFile(folder / "file", "x");
  FileSystem::Delete(folder / "file");
  EXPECT_FALSE(fs::exists(folder / "file"));
  EXPECT_NO_THROW(FileSystem::Delete(folder / "file"));
}

TEST_F(FileSystemTest, DeleteRefusesAFolder) {
  fs::create_directory(folder / "dir");
  ExpectFailureNaming([&] { FileSystem::Delete(folder / "dir"); }, "FileSystem.Delete", folder / "dir");
  EXPECT_TRUE(fs::is_directory(folder / "dir"));
}

TEST_F(FileSystemTest, MoveRenamesAFile) {
  WriteTestFile(folder / "a.tmp", "content");
  FileSystem::Move(folder / "a.tmp", folder / "a");
  EXPECT_FALSE(fs::exists(folder / "a.tmp"));
  EXPECT_EQ(ReadTestFile(folder / "a"), "content");
}

TEST_F(FileSystemTest, MoveFailsWhenTheDestinationExistsAndKeepsBothFiles) {
  WriteTestFile(folder / "src", "new");
  WriteTestFile(folder / "dst", "old");
  ExpectFailureNaming([&] { FileSystem::Move(folder / "src", folder / "dst"); }, "FileSystem.Move",
                      folder / "dst");
  EXPECT_EQ(ReadTestFile(folder / "src"), "new");
  EXPECT_EQ(ReadTestFile(folder / "dst"), "old");
}

TEST_F(FileSystemTest, MoveOfAMissingFileFails) {
  ExpectFailureNaming([&] { FileSystem::Move(folder / "missing", folder / "dst"); }, "FileSystem.Move",
                      folder / "missing");
  EXPECT_FALSE(fs::exists(folder / "dst"));
}

TEST_F(FileSystemTest, WriteAllBytesOverALongerFileLeavesExactlyTheNewBytes) {
  WriteTestFile(folder / "file", "a much longer old content");
  FileSystem::WriteAllBytes(folder / "file", ToBytes("new"));
  EXPECT_EQ(FileSystem::ReadAllBytes(folder / "file"), ToBytes("new"));
  FileSystem::WriteAllBytes(folder / "file", {});
  EXPECT_EQ(fs::file_size(folder / "file"), 0u);
}

// The new content is written beside the target and renamed over it; nothing is left behind either way.
TEST_F(FileSystemTest, WriteAllBytesLeavesOnlyTheTargetWhetherItWorksOrFails) {
  WriteTestFile(folder / "file", "old");
  fs::create_directory(folder / "dir");
  FileSystem::WriteAllBytes(folder / "file", ToBytes("new"));
  EXPECT_THROW(FileSystem::WriteAllBytes(folder / "dir", ToBytes("x")), std::exception);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.Path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"dir", "file"}));
  EXPECT_EQ(FileSystem::ReadAllBytes(folder / "file"), ToBytes("new"));
}

TEST_F(FileSystemTest, ReadAllBytesReturnsTheWholeFile) {
  std::string content(200000, '\0');
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 31);
  WriteTestFile(folder / "big", content);
  EXPECT_EQ(FileSystem::ReadAllBytes(folder / "big"), ToBytes(content));
}

TEST_F(FileSystemTest, ReadAndWriteFailuresNameTheOperationAndPath) {
  fs::create_directory(folder / "dir");
  ExpectFailureNaming([&] { FileSystem::ReadAllBytes(folder / "missing"); }, "FileSystem.ReadAllBytes",
                      folder / "missing");
  ExpectFailureNaming([&] { FileSystem::ReadAllBytes(folder / "dir"); }, "FileSystem.ReadAllBytes",
                      folder / "dir");
  ExpectFailureNaming([&] { FileSystem::WriteAllBytes(folder / "no/such/file", ToBytes("x")); },
                      "FileSystem.WriteAllBytes", folder / "no/such/file");
  ExpectFailureNaming([&] { FileSystem::WriteAllBytes(folder / "dir", ToBytes("x")); },
                      "FileSystem.WriteAllBytes", folder / "dir");
}

TEST_F(FileSystemTest, DirectoryCreateMakesEveryParentAndAcceptsAnExistingFolder) {
  FileSystem::DirectoryCreate(folder / "a/b/c");
  EXPECT_TRUE(fs::is_directory(folder / "a/b/c"));
  EXPECT_NO_THROW(FileSystem::DirectoryCreate(folder / "a/b/c"));
}

TEST_F(FileSystemTest, DirectoryCreateOverAFileFails) {
  WriteTestFile(folder / "file", "x");
  ExpectFailureNaming([&] { FileSystem::DirectoryCreate(folder / "file"); }, "FileSystem.DirectoryCreate",
                      folder / "file");
  EXPECT_EQ(ReadTestFile(folder / "file"), "x");
}

TEST_F(FileSystemTest, DirectoryDeleteWithoutRecursiveNeedsAnEmptyFolder) {
  fs::create_directories(folder / "full/sub");
  WriteTestFile(folder / "full/sub/file", "x");
  ExpectFailureNaming([&] { FileSystem::DirectoryDelete(folder / "full", false); },
                      "FileSystem.DirectoryDelete", folder / "full");
  EXPECT_EQ(ReadTestFile(folder / "full/sub/file"), "x");

  fs::create_directory(folder / "empty");
  FileSystem::DirectoryDelete(folder / "empty", false);
  EXPECT_FALSE(fs::exists(folder / "empty"));

  FileSystem::DirectoryDelete(folder / "full", true);
  EXPECT_FALSE(fs::exists(folder / "full"));
}

TEST_F(FileSystemTest, DirectoryDeleteOfAMissingFolderOrAFileFails) {
  WriteTestFile(folder / "file", "x");
  for (bool recursive : {false, true}) {
    SCOPED_TRACE(recursive);
    ExpectFailureNaming([&] { FileSystem::DirectoryDelete(folder / "missing", recursive); },
                        "FileSystem.DirectoryDelete", folder / "missing");
    ExpectFailureNaming([&] { FileSystem::DirectoryDelete(folder / "file", recursive); },
                        "FileSystem.DirectoryDelete", folder / "file");
  }
  EXPECT_EQ(ReadTestFile(folder / "file"), "x");
}

TEST_F(FileSystemTest, GetPathReturnsThePathUnchanged) {
  EXPECT_EQ(FileSystem::GetPath("/data/x/../Y.lua"), "/data/x/../Y.lua");
  EXPECT_EQ(FileSystem::GetPath(""), "");
}

TEST(FileSystemLog, WritesTheTaggedLineToTheInformationLog) {
  engine::LogCapture capture;
  FileSystem::Log("unzipped 3 files");
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].level, engine::LogLevel::Info);
  EXPECT_EQ(capture.Lines()[0].text, "[Zerun][FileSystem] unzipped 3 files");
}

}  // namespace
