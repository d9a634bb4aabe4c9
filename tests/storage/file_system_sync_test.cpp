// What reaches the storage device, and in which order: fsync and rename are wrapped for this test binary
// so that a test can record the calls its operation makes.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "storage/file_system.h"
#include "temp_folder.h"

namespace fs = std::filesystem;

namespace {

std::vector<std::string>* recording = nullptr;

std::string PathOf(int fd) {
  std::error_code error;
  fs::path path = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), error);
  return error ? "fd " + std::to_string(fd) : path.string();
}

}  // namespace

extern "C" int fsync(int fd) {
  static auto real = reinterpret_cast<int (*)(int)>(dlsym(RTLD_NEXT, "fsync"));
  if (recording != nullptr) recording->push_back("fsync " + PathOf(fd));
  return real(fd);
}

extern "C" int rename(const char* from, const char* to) noexcept {
  static auto real = reinterpret_cast<int (*)(const char*, const char*)>(dlsym(RTLD_NEXT, "rename"));
  if (recording != nullptr) recording->push_back(std::string("rename ") + from + " " + to);
  return real(from, to);
}

namespace {

class Recording {
 public:
  Recording() { recording = &calls; }
  ~Recording() { recording = nullptr; }
  std::vector<std::string> calls;
};

// The new content is on the device before it takes the file's name, and the name before the call ends.
TEST(FileSystemSync, WriteAllBytesFlushesTheFileBeforeTheRenameAndTheFolderAfter) {
  TempFolder folder;
  WriteTestFile(folder / "file", "old");
  Recording record;
  FileSystem::WriteAllBytes(folder / "file", ToBytes("new"));
  ASSERT_EQ(record.calls.size(), 3u) << ::testing::PrintToString(record.calls);
  const std::string temporary = record.calls[0].substr(6);
  EXPECT_EQ(record.calls[0].substr(0, 6), "fsync ");
  EXPECT_EQ(fs::path(temporary).parent_path(), folder.Path());
  EXPECT_EQ(record.calls[1], "rename " + temporary + " " + (folder / "file"));
  EXPECT_EQ(record.calls[2], "fsync " + folder.Path().string());
  EXPECT_EQ(ReadTestFile(folder / "file"), "new");
}

// Across file systems: the copy is on the device before it takes the destination's name, and the name
// before the source goes.
TEST(FileSystemSync, MoveAcrossFileSystemsFlushesTheCopyBeforeTheRenameAndTheFolderAfter) {
  TempFolder folder;
  OtherFileSystem other(folder.Path());
  if (other.Path().empty()) GTEST_SKIP() << "no second file system to move across";
  WriteTestFile(other.Path() / "file", "moving");
  const std::string source = (other.Path() / "file").string();
  Recording record;
  FileSystem::Move(source, folder / "moved");
  ASSERT_EQ(record.calls.size(), 4u) << ::testing::PrintToString(record.calls);
  EXPECT_EQ(record.calls[0], "rename " + source + " " + (folder / "moved"));
  const std::string copy = record.calls[1].substr(6);
  EXPECT_EQ(record.calls[1].substr(0, 6), "fsync ");
  EXPECT_EQ(fs::path(copy).parent_path(), folder.Path());
  EXPECT_EQ(record.calls[2], "rename " + copy + " " + (folder / "moved"));
  EXPECT_EQ(record.calls[3], "fsync " + folder.Path().string());
  EXPECT_FALSE(fs::exists(source));
  EXPECT_EQ(ReadTestFile(folder / "moved"), "moving");
}

}  // namespace
