/*
 * Runs the file and folder operations of FileSystem against a real temporary folder and compares
 * the outcome with what std::filesystem and plain streams find on disk. The fixture gives each
 * test a fresh folder; a test fills it, calls the operation, then reads the disk back. Expected
 * failures mostly go through one helper, which checks that the error text names both the operation
 * and the path. Permission cases run the operation in a child process without privileges, because
 * file modes do not stop root. Further cases cover symbolic links, moves between file systems and
 * paths that hold a NUL byte.
 */
#include "storage/file_system.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "child_run.h"
#include "engine/log.h"
#include "storage/crypt.h"
#include "storage/file_pack.h"
#include "storage/unzip.h"
#include "temp_folder.h"
#include "zip_builder.h"

namespace fs = std::filesystem;

namespace {

// Runs action, expecting a filesystem error that names the operation and the path.
void ExpectFailureNaming(const std::function<void()>& action, const std::string& operation,
                         const std::string& path) {
  // Only filesystem_error is caught, so an exception of another type leaves this helper and fails
  // the test in GoogleTest itself. When action returns normally, ADD_FAILURE records that and the
  // text checks are not reached.
  try {
    action();
    ADD_FAILURE() << operation << " on " << path << " should have failed";
  } catch (const fs::filesystem_error& error) {
    const std::string what = error.what();
    EXPECT_NE(what.find(operation), std::string::npos) << what;
    EXPECT_NE(what.find(path), std::string::npos) << what;
  }
}

// GoogleTest builds a new fixture object for each test, so files left by one test are not seen by
// the next. Joining a name to folder yields a std::string, which serves both as a path argument
// and as the text expected in an error.
class FileSystemTest : public ::testing::Test {
 protected:
  TempFolder folder;
};

TEST_F(FileSystemTest, ExistsIsForFilesAndDirectoryExistsForFolders) {
  WriteTestFile(folder / "file", "x");
  fs::create_directory(folder / "dir");
  EXPECT_TRUE(FileSystem::Exists(folder / "file"));
  // The path does exist on disk, but as a folder, and Exists answers for files alone.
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
  // The folder is empty, and std::filesystem::remove would delete an empty folder without
  // complaint. Delete therefore has to tell files from folders instead of relying on the system
  // call to refuse.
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
  // A plain POSIX rename would silently replace dst. The error names the destination, since that
  // is the path in the way, and both contents are read back to show that neither file was touched.
  ExpectFailureNaming([&] { FileSystem::Move(folder / "src", folder / "dst"); }, "FileSystem.Move",
                      folder / "dst");
  EXPECT_EQ(ReadTestFile(folder / "src"), "new");
  EXPECT_EQ(ReadTestFile(folder / "dst"), "old");
}

TEST_F(FileSystemTest, MoveOfAMissingFileFails) {
  // With no file at the source, the error has to name the source, not the destination.
  ExpectFailureNaming([&] { FileSystem::Move(folder / "missing", folder / "dst"); }, "FileSystem.Move",
                      folder / "missing");
  EXPECT_FALSE(fs::exists(folder / "dst"));
}

TEST_F(FileSystemTest, WriteAllBytesOverALongerFileLeavesExactlyTheNewBytes) {
  WriteTestFile(folder / "file", "a much longer old content");
  // The old content is 25 bytes long, so writing over it in place without truncating would leave
  // "new" followed by 22 stale bytes.
  FileSystem::WriteAllBytes(folder / "file", ToBytes("new"));
  EXPECT_EQ(FileSystem::ReadAllBytes(folder / "file"), ToBytes("new"));
  // Writing no bytes is a real write: the file stays and shrinks to size 0.
  FileSystem::WriteAllBytes(folder / "file", {});
  EXPECT_EQ(fs::file_size(folder / "file"), 0u);
}

// The new content is written beside the target and renamed over it; nothing is left behind either way.
TEST_F(FileSystemTest, WriteAllBytesLeavesOnlyTheTargetWhetherItWorksOrFails) {
  WriteTestFile(folder / "file", "old");
  fs::create_directory(folder / "dir");
  FileSystem::WriteAllBytes(folder / "file", ToBytes("new"));
  // The target is a folder, so the write must fail. The listing below then shows whether the
  // failed call left a part file behind as well as whether the successful one did.
  EXPECT_THROW(FileSystem::WriteAllBytes(folder / "dir", ToBytes("x")), std::exception);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.Path())) names.push_back(entry.path().filename());
  // Directory iteration has no defined order, so the names are sorted before they are compared
  // with a fixed list.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"dir", "file"}));
  EXPECT_EQ(FileSystem::ReadAllBytes(folder / "file"), ToBytes("new"));
}

TEST_F(FileSystemTest, ReadAllBytesReturnsTheWholeFile) {
  std::string content(200000, '\0');
  // The cast keeps the low byte of i * 31, so i = 9 gives 279 - 256 = 23. As 31 is odd, every 256
  // bytes run through all byte values, and a read that stops at a NUL or changes line ends would
  // show.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 31);
  WriteTestFile(folder / "big", content);
  EXPECT_EQ(FileSystem::ReadAllBytes(folder / "big"), ToBytes(content));
}

TEST_F(FileSystemTest, ReadAndWriteFailuresNameTheOperationAndPath) {
  fs::create_directory(folder / "dir");
  ExpectFailureNaming([&] { FileSystem::ReadAllBytes(folder / "missing"); }, "FileSystem.ReadAllBytes",
                      folder / "missing");
  // On POSIX a folder can be opened for reading and only the read itself fails, so this reaches a
  // later error path than the missing file above.
  ExpectFailureNaming([&] { FileSystem::ReadAllBytes(folder / "dir"); }, "FileSystem.ReadAllBytes",
                      folder / "dir");
  // Missing parent folders are not created by a write; that is left to DirectoryCreate.
  ExpectFailureNaming([&] { FileSystem::WriteAllBytes(folder / "no/such/file", ToBytes("x")); },
                      "FileSystem.WriteAllBytes", folder / "no/such/file");
  ExpectFailureNaming([&] { FileSystem::WriteAllBytes(folder / "dir", ToBytes("x")); },
                      "FileSystem.WriteAllBytes", folder / "dir");
}

TEST_F(FileSystemTest, DirectoryCreateMakesEveryParentAndAcceptsAnExistingFolder) {
  FileSystem::DirectoryCreate(folder / "a/b/c");
  EXPECT_TRUE(fs::is_directory(folder / "a/b/c"));
  // Creating a folder that is already there counts as success, so callers need not check first.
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
  // The refused call must not have removed part of the tree either, hence the look at the file
  // deepest inside it.
  ExpectFailureNaming([&] { FileSystem::DirectoryDelete(folder / "full", false); },
                      "FileSystem.DirectoryDelete", folder / "full");
  EXPECT_EQ(ReadTestFile(folder / "full/sub/file"), "x");

  fs::create_directory(folder / "empty");
  FileSystem::DirectoryDelete(folder / "empty", false);
  EXPECT_FALSE(fs::exists(folder / "empty"));

  // The same folder that was refused above goes with its contents once recursive is true.
  FileSystem::DirectoryDelete(folder / "full", true);
  EXPECT_FALSE(fs::exists(folder / "full"));
}

TEST_F(FileSystemTest, DirectoryDeleteOfAMissingFolderOrAFileFails) {
  WriteTestFile(folder / "file", "x");
  // Both values matter: std::filesystem::remove_all deletes a plain file and reports no error for
  // a missing path, so the recursive branch needs its own checks to fail here.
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
  // The path is neither normalised nor looked up: the ".." stays, and nothing needs to exist at
  // that place.
  EXPECT_EQ(FileSystem::GetPath("/data/x/../Y.lua"), "/data/x/../Y.lua");
  EXPECT_EQ(FileSystem::GetPath(""), "");
}

// Follows symbolic links, as fs::status does, and drops the file type so that the result compares
// directly with an octal mode.
fs::perms Mode(const fs::path& path) {
  return fs::status(path).permissions() & fs::perms::mask;
}

// Folders and files whose permissions deny an unprivileged user, set back before the folder goes.
class PermissionTest : public FileSystemTest {
 protected:
  // The unprivileged user must be able to pass through the top folder to reach what lies below it.
  // With 0755 it cannot create anything there; tests that need that raise the mode to 0777.
  PermissionTest() { fs::permissions(folder.Path(), fs::perms(0755)); }
  // This body runs before the base class destroys folder. Without the reset, a user other than
  // root could not enter the restricted folders to remove their contents.
  ~PermissionTest() override {
    for (const fs::path& path : restricted_) fs::permissions(path, fs::perms(0755));
  }
  // Records the path so that the destructor can open it again. Contents must be created before
  // this call, since afterwards the test itself may be locked out.
  void Restrict(const fs::path& path, unsigned mode) {
    fs::permissions(path, fs::perms(mode));
    restricted_.push_back(path);
  }
  // The error text of action run as an unprivileged user.
  std::string FailureAsUser(const std::function<void()>& action) {
    // The action runs in the child and its error comes back as the outcome's text; "no error"
    // stands for an action that returned normally, so a search for an error message fails visibly.
    ChildOutcome outcome = RunInChild({.unprivileged = true}, [&] {
      action();
      return std::string("no error");
    });
    if (outcome.skipped) skipped_ = true;
    return outcome.text;
  }
  // Set when the child could not run without privileges. Callers must test it before they judge
  // the returned text, which then says nothing about the operation.
  bool skipped_ = false;

 private:
  std::vector<fs::path> restricted_;
};

// Only a missing file may pass for success; a refusal keeps its own reason, whichever call met it.
TEST_F(PermissionTest, RefusedAccessIsReportedAsSuchAndChangesNothing) {
  for (const char* name : {"unsearchable", "unwritable"}) {
    fs::create_directories(folder.Path() / name / "sub");
    WriteTestFile(folder.Path() / name / "file", "kept");
  }
  // Anyone may now create entries in the top folder, so a refusal can come only from the two
  // folders restricted below. In the case "Move, source not reachable", the destination is thus
  // writable and the source alone is the cause.
  fs::permissions(folder.Path(), fs::perms(0777));
  // Mode 0000 blocks looking up names inside the folder, so even whether the file exists cannot be
  // learned. Delete must not take that for a missing file, which it would ignore.
  Restrict(folder.Path() / "unsearchable", 0000);
  // Mode 0555 lets names be looked up and files be read, but no entry can be added, renamed or
  // removed.
  Restrict(folder.Path() / "unwritable", 0555);
  struct Case {
    const char* what;
    std::function<void()> action;
    std::string named;
  };
  const std::string hidden = folder / "unsearchable/file";
  const std::string locked = folder / "unwritable/file";
  const Case cases[] = {
      {"Delete, folder not searchable", [&] { FileSystem::Delete(hidden); }, hidden},
      {"Delete, folder not writable", [&] { FileSystem::Delete(locked); }, locked},
      {"Move, source not reachable", [&] { FileSystem::Move(hidden, folder / "moved"); }, hidden},
      {"Move, destination not reachable", [&] { FileSystem::Move(locked, folder / "unsearchable/x"); },
       folder / "unsearchable/x"},
      {"DirectoryDelete, folder not searchable",
       [&] { FileSystem::DirectoryDelete(folder / "unsearchable/sub", true); }, folder / "unsearchable/sub"},
      {"DirectoryDelete, parent not writable",
       [&] { FileSystem::DirectoryDelete(folder / "unwritable/sub", false); }, folder / "unwritable/sub"},
      {"WriteAllBytes, folder not writable",
       [&] { FileSystem::WriteAllBytes(folder / "unwritable/new", ToBytes("x")); },
       folder / "unwritable/new"},
  };
  // The cases share one tree. This works because each action is expected to change nothing, which
  // the checks after the loop confirm.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string error = FailureAsUser(c.action);
    if (skipped_) GTEST_SKIP() << "cannot run as an unprivileged user here";
    EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
    EXPECT_NE(error.find(c.named), std::string::npos) << error;
    // The target, never the file written beside it.
    EXPECT_EQ(error.find(".part"), std::string::npos) << error;
  }
  // The restricted folders are opened again before the final checks, as the test process may
  // itself run as an ordinary user and could not look inside otherwise.
  fs::permissions(folder.Path() / "unsearchable", fs::perms(0755));
  fs::permissions(folder.Path() / "unwritable", fs::perms(0755));
  EXPECT_EQ(ReadTestFile(hidden), "kept");
  EXPECT_EQ(ReadTestFile(locked), "kept");
  EXPECT_TRUE(fs::is_directory(folder.Path() / "unsearchable/sub"));
  EXPECT_TRUE(fs::is_directory(folder.Path() / "unwritable/sub"));
  EXPECT_FALSE(fs::exists(folder.Path() / "moved"));
  EXPECT_FALSE(fs::exists(folder.Path() / "unwritable/new"));
}

// The write is refused where writing the file in place would be; a user who may write it (root may
// write any file) gets the new content under the file's old permissions.
TEST_F(PermissionTest, WriteAllBytesDoesNotReplaceAReadOnlyFile) {
  // In a folder open to everyone, a rename over the file would be allowed by the system. Only the
  // file's own mode 0444 speaks against the write, so WriteAllBytes has to honour it explicitly.
  fs::permissions(folder.Path(), fs::perms(0777));
  WriteTestFile(folder / "readonly", "old");
  fs::permissions(folder.Path() / "readonly", fs::perms(0444));
  const std::string error =
      FailureAsUser([&] { FileSystem::WriteAllBytes(folder / "readonly", ToBytes("new")); });
  if (skipped_) GTEST_SKIP() << "cannot run as an unprivileged user here";
  EXPECT_NE(error.find("Permission denied"), std::string::npos) << error;
  EXPECT_NE(error.find(folder / "readonly"), std::string::npos) << error;
  EXPECT_EQ(ReadTestFile(folder / "readonly"), "old");
  EXPECT_EQ(Mode(folder.Path() / "readonly"), fs::perms(0444));
  // Root passes the write check in spite of mode 0444, so the replacement goes ahead, and the new
  // file must come out as 0444 again.
  if (geteuid() == 0) {
    FileSystem::WriteAllBytes(folder / "readonly", ToBytes("new"));
    EXPECT_EQ(ReadTestFile(folder / "readonly"), "new");
    EXPECT_EQ(Mode(folder.Path() / "readonly"), fs::perms(0444));
  }
}

TEST_F(FileSystemTest, WriteAllBytesKeepsThePermissionsOfTheFileItReplaces) {
  // The owner can write under each of these modes, so the next round can refill the same file.
  // 0751 has execute bits, which a newly created file normally lacks. The trace prints decimal:
  // 0640 shows as 416.
  for (unsigned mode : {0600u, 0640u, 0751u}) {
    SCOPED_TRACE(mode);
    WriteTestFile(folder / "file", "old");
    fs::permissions(folder.Path() / "file", fs::perms(mode));
    FileSystem::WriteAllBytes(folder / "file", ToBytes("new"));
    EXPECT_EQ(ReadTestFile(folder / "file"), "new");
    EXPECT_EQ(Mode(folder.Path() / "file"), fs::perms(mode));
  }
}

TEST_F(FileSystemTest, WriteAllBytesWritesThroughASymbolicLinkToItsTarget) {
  fs::create_directory(folder.Path() / "real");
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> links;  // link, what it points to
    std::string target;
    bool targetExists;
  };
  // A relative link is resolved from the folder that holds it. In the chain, link leads to hop and
  // hop to real/c, so following one step would replace hop instead of the file. The dangling link
  // has no target yet, and the write must create real/d.
  const Case cases[] = {
      {"absolute", {{"link", folder / "real/a"}}, "real/a", true},
      {"relative", {{"link", "real/b"}}, "real/b", true},
      {"chain", {{"link", "hop"}, {"hop", "real/c"}}, "real/c", true},
      {"dangling", {{"link", "real/d"}}, "real/d", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.targetExists) {
      WriteTestFile(folder / c.target, "old content");
      fs::permissions(folder.Path() / c.target, fs::perms(0600));
    }
    for (const auto& [link, to] : c.links) fs::create_symlink(to, folder.Path() / link);
    FileSystem::WriteAllBytes(folder / "link", ToBytes("new"));
    // A rename onto the link's own name would turn it into a regular file; both the type and the
    // stored target text are checked for each link in the chain.
    for (const auto& [link, to] : c.links) {
      EXPECT_TRUE(fs::is_symlink(folder.Path() / link)) << link;
      EXPECT_EQ(fs::read_symlink(folder.Path() / link), to);
    }
    EXPECT_EQ(ReadTestFile(folder / c.target), "new");
    // The mode is compared only where a file was there before; that of a new file depends on the
    // umask.
    if (c.targetExists) {
      EXPECT_EQ(Mode(folder.Path() / c.target), fs::perms(0600));
    }
    // The name link is used again by the next case, and create_symlink fails on a name that is
    // taken.
    for (const auto& [link, to] : c.links) fs::remove(folder.Path() / link);
  }
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.Path() / "real"))
    names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  // Exactly the four targets remain in real, so no part file was left beside them.
  EXPECT_EQ(names, (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_F(FileSystemTest, MoveCopiesAcrossFileSystemsAndRemovesTheSource) {
  // A rename cannot cross file systems, so these moves need the copying path, which moves within
  // one folder do not reach.
  OtherFileSystem other(folder.Path());
  if (other.Path().empty()) GTEST_SKIP() << "no second file system to move across";
  const std::string content(200000, 'm');
  WriteTestFile(other.Path() / "file", content);
  fs::permissions(other.Path() / "file", fs::perms(0640));
  WriteTestFile(other.Path() / "linked", "linked");
  fs::create_symlink("linked", other.Path() / "link");

  FileSystem::Move(other.Path() / "file", folder / "moved");
  EXPECT_FALSE(fs::exists(other.Path() / "file"));
  EXPECT_EQ(ReadTestFile(folder / "moved"), content);
  EXPECT_EQ(Mode(folder.Path() / "moved"), fs::perms(0640));

  // The link itself moves, not the file it points to: the copy still holds the text "linked",
  // although no such file exists in its new folder.
  FileSystem::Move(other.Path() / "link", folder / "link");
  EXPECT_FALSE(fs::is_symlink(other.Path() / "link"));
  EXPECT_EQ(fs::read_symlink(folder.Path() / "link"), "linked");

  // Across file systems as well, an existing destination stops the move and both files stay.
  WriteTestFile(other.Path() / "second", "second");
  ExpectFailureNaming([&] { FileSystem::Move(other.Path() / "second", folder / "moved"); }, "FileSystem.Move",
                      folder / "moved");
  EXPECT_EQ(ReadTestFile(other.Path() / "second"), "second");
  EXPECT_EQ(ReadTestFile(folder / "moved"), content);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder.Path())) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  // The refused third move must not leave a partial copy under another name.
  EXPECT_EQ(names, (std::vector<std::string>{"link", "moved"}));
}

// A path is read by the system only up to a NUL byte: "important.dat\0.tmp" would reach important.dat.
TEST_F(FileSystemTest, APathHoldingANulByteIsRefusedByEveryStorageOperation) {
  fs::create_directory(folder.Path() / "dir");
  WriteTestFile(folder / "important.dat", "precious");
  BuildZip(folder / "a.zip", {{"important.dat", "from the archive"}});
  // The explicit length 18 counts 13 characters of important.dat, the NUL and 4 of .tmp. Without
  // it, the string would end at the NUL and be an ordinary path.
  const std::string cut = folder / std::string("important.dat\0.tmp", 18);
  const std::string cutFolder = folder / std::string("dir\0/sub", 9);
  const std::string cutZip = folder / std::string("a.zip\0.tmp", 10);
  const std::string fine = folder / "other";
  struct Case {
    const char* what;
    std::function<void()> action;
  };
  // The temporary archive is opened under a good path in the ExtractTo case, so the refusal comes
  // from the output folder. Each other case likewise has one bad path, which lets a single message
  // check serve them all.
  const Case cases[] = {
      {"Exists", [&] { FileSystem::Exists(cut); }},
      {"Delete", [&] { FileSystem::Delete(cut); }},
      {"Move from", [&] { FileSystem::Move(cut, fine); }},
      {"Move to", [&] { FileSystem::Move(folder / "a.zip", cut); }},
      {"ReadAllBytes", [&] { FileSystem::ReadAllBytes(cut); }},
      {"WriteAllBytes", [&] { FileSystem::WriteAllBytes(cut, ToBytes("lost")); }},
      {"DirectoryExists", [&] { FileSystem::DirectoryExists(cutFolder); }},
      {"DirectoryCreate", [&] { FileSystem::DirectoryCreate(cutFolder); }},
      {"DirectoryDelete", [&] { FileSystem::DirectoryDelete(cutFolder, true); }},
      {"Unzip archive", [&] { FileSystem::Unzip(cutZip, fine, nullptr); }},
      {"Unzip output", [&] { FileSystem::Unzip(folder / "a.zip", cutFolder, nullptr); }},
      {"ZipArchive::OpenFile", [&] { ZipArchive::OpenFile(cutZip); }},
      {"ZipArchive::ExtractTo", [&] { ZipArchive::OpenFile(folder / "a.zip").ExtractTo(cutFolder); }},
      {"FilePack.Pack", [&] { FilePack().Pack(cut, "alias"); }},
      {"FilePack.Save", [&] { FilePack().Save(cut); }},
      {"Crypt.CryptMD5BytesFromDisk", [&] { Crypt::CryptMD5BytesFromDisk(cut); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.action();
      ADD_FAILURE() << "accepted";
    } catch (const fs::filesystem_error& error) {
      EXPECT_NE(std::string(error.what()).find("the path holds a NUL byte"), std::string::npos)
          << error.what();
      EXPECT_EQ(error.code(), std::errc::invalid_argument);
    }
  }
  // Had a path been cut at its NUL, important.dat would have been deleted, moved or overwritten
  // and dir removed; the disk must show none of this.
  EXPECT_EQ(ReadTestFile(folder / "important.dat"), "precious");
  EXPECT_TRUE(fs::is_directory(folder.Path() / "dir"));
  EXPECT_FALSE(fs::exists(folder.Path() / "dir/sub"));
  EXPECT_FALSE(fs::exists(folder.Path() / "other"));
  EXPECT_TRUE(fs::exists(folder.Path() / "a.zip"));
}

TEST(FileSystemLog, WritesTheTaggedLineToTheInformationLog) {
  // The capture must exist before the call that logs. The size is asserted first, because the
  // checks after it index the first line.
  engine::LogCapture capture;
  FileSystem::Log("unzipped 3 files");
  ASSERT_EQ(capture.Lines().size(), 1u);
  EXPECT_EQ(capture.Lines()[0].level, engine::LogLevel::Info);
  EXPECT_EQ(capture.Lines()[0].text, "[Zerun][FileSystem] unzipped 3 files");
}

}  // namespace
