/*
 * Tests HttpClient downloads from a local server to a file: what is stored and which digest is
 * reported for each combination of flags, and that a failure leaves existing files alone. The
 * server answers from a map that each test fills before its first request. Download steps the
 * world until the callback has run, so tests can treat it as a blocking call. Expected values are
 * built with the same Crypt functions and a ZIP archive made in memory.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "net/http_client.h"
#include "net/http_client_fixture.h"
#include "storage/crypt.h"
#include "support/temp_dir.h"

namespace {

using namespace Zerun::Net;
using net_test::Text;
using net_test::ToBytes;
namespace fs = std::filesystem;

struct Entry {
  std::string name;  // ending in '/' for a folder
  std::string content;
};

// A ZIP archive in memory, written with the library the host reads archives with.
std::string ZipOf(const std::vector<Entry>& entries) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* target = zip_source_buffer_create(nullptr, 0, 0, &error);
  // zip_close gives up the archive's reference to the source. This extra one keeps the buffer
  // alive so it can be read back afterwards, and zip_source_free drops it at the end.
  zip_source_keep(target);
  zip_t* archive = zip_open_from_source(target, ZIP_TRUNCATE, &error);
  for (const Entry& entry : entries) {
    if (entry.name.back() == '/') {
      zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8);
    } else {
      // The last argument, 0, leaves the memory with the caller. libzip reads it only in
      // zip_close, so entries must stay unchanged until then.
      zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
      zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8);
      zip_set_file_compression(archive, index, ZIP_CM_DEFLATE, 0);
    }
  }
  zip_close(archive);
  zip_source_open(target);
  // The size is the position at the end; the source then has to be wound back before reading.
  zip_source_seek(target, 0, SEEK_END);
  zip_int64_t size = zip_source_tell(target);
  zip_source_seek(target, 0, SEEK_SET);
  std::string bytes(static_cast<std::size_t>(size), '\0');
  zip_source_read(target, bytes.data(), static_cast<zip_uint64_t>(size));
  zip_source_close(target);
  zip_source_free(target);
  return bytes;
}

// Binary mode keeps every byte as stored. A file that cannot be opened reads as empty.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string Scrambled(const std::string& text) {
  return Text(Crypt::CryptBytes(ToBytes(text)));
}
std::string Digest(const std::string& text) {
  return Crypt::CryptMD5Bytes(ToBytes(text));
}

// Lists regular files only, so empty folders do not show. Sorted because directory iteration has
// no fixed order.
std::vector<std::string> FilesBelow(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& item : fs::recursive_directory_iterator(folder)) {
    if (item.is_regular_file()) names.push_back(fs::relative(item.path(), folder).string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

class DownloadTest : public ::testing::Test, protected net_test::HttpClientFixture {
 protected:
  // The base class is built before files, so the handler may capture this but must not touch the
  // map until a request arrives.
  DownloadTest()
      : HttpClientFixture([this](httplib::Server& s) {
          s.Get(R"(/files/(.+))", [this](const httplib::Request& req, httplib::Response& res) {
            auto found = files.find(req.matches[1].str());
            if (found == files.end()) {
              // The error page has a body on purpose: one case expects it to be stored like any
              // other.
              res.status = 404;
              res.set_content("not here", "text/plain");
              return;
            }
            res.set_content(found->second, "application/octet-stream");
          });
        }) {}

  // The starting values stand for a callback that has not run; calls tells that apart from a
  // reported failure.
  struct Outcome {
    bool success = false;
    std::optional<std::string> digest;
    int calls = 0;
  };

  Outcome Download(const std::string& url, const fs::path& path, std::int32_t flags) {
    Outcome outcome;
    client.Download(url, path.string(), flags, [&](bool success, const std::optional<std::string>& digest) {
      outcome.success = success;
      outcome.digest = digest;
      ++outcome.calls;
    });
    EXPECT_TRUE(test_support::StepUntil(world, [&] { return outcome.calls > 0; })) << url;
    // Two more frames give a wrongly repeated callback the chance to show up in the count.
    test_support::StepFrames(world, 2);
    EXPECT_EQ(outcome.calls, 1);
    return outcome;
  }

  std::map<std::string, std::string> files;  // read by the server's threads only after being filled
  test_support::TempDir dir;
};

TEST_F(DownloadTest, StoresTheBodyAsFlagsSayAndReportsTheDigest) {
  const std::string code = "return { answer = 42 }\0binary\xff";
  const std::string first = "first file";
  // The length is given because the text has a zero byte inside: 6 + 1 + 4 = 11. It shows that
  // unpacking does not stop at a zero.
  const std::string second = std::string("second\0file", 11);
  const std::string archive = ZipOf({{"a.lua", first}, {"b.lua", second}});
  const std::string withFolderLast = ZipOf({{"only.lua", first}, {"folder/", ""}});
  files = {{"code", code}, {"pair.zip", archive}, {"folder-last.zip", withFolderLast}};

  struct Case {
    std::string what;
    std::string file;
    std::int32_t flags;
    std::string stored;
    std::string digest;
  };
  // With Zip, the digest is that of the archive as downloaded, even when the unpacked file is
  // scrambled. Without Zip it is that of the bytes stored, so Encrypt changes it. Of several
  // archived files the last one is kept, and folder entries are passed over.
  const std::vector<Case> cases = {
      {"as it came", "code", 0, code, Digest(code)},
      {"scrambled", "code", WriteFlags::Encrypt, Scrambled(code), Digest(Scrambled(code))},
      {"the second of two archived files", "pair.zip", WriteFlags::Zip, second, Digest(archive)},
      {"the second archived file, scrambled", "pair.zip", WriteFlags::Zip | WriteFlags::Encrypt,
       Scrambled(second), Digest(archive)},
      {"the last file before a folder entry", "folder-last.zip", WriteFlags::Zip, first,
       Digest(withFolderLast)},
      {"a 404 page like any body", "absent", 0, "not here", Digest("not here")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case's text doubles as its folder name, which keeps the cases apart. The check after the
    // loop relies on the one called "scrambled".
    fs::path target = dir.Path() / c.what / "s" / "stored.bin";  // the folders do not exist yet
    Outcome outcome = Download(server.Url("/files/" + c.file), target, c.flags);
    EXPECT_TRUE(outcome.success);
    EXPECT_EQ(outcome.digest, c.digest);
    EXPECT_EQ(ReadFile(target), c.stored);
    EXPECT_EQ(FilesBelow(dir.Path() / c.what), std::vector<std::string>{"s/stored.bin"})
        << "no temporary left";
  }
  // Scrambling the stored file again gives the downloaded bytes back.
  EXPECT_EQ(Scrambled(ReadFile(dir.Path() / "scrambled" / "s" / "stored.bin")), code);
}

TEST_F(DownloadTest, ADownloadReplacesTheFileThatWasThere) {
  files = {{"code", "new content"}};
  fs::path target = dir.Path() / "module.bin";
  // The old text has 25 characters and the new one 11, so a file overwritten without being cut
  // short would show a leftover tail.
  std::ofstream(target) << "a much longer old content";
  Outcome outcome = Download(server.Url("/files/code"), target, 0);
  EXPECT_TRUE(outcome.success);
  EXPECT_EQ(ReadFile(target), "new content");
  EXPECT_EQ(FilesBelow(dir.Path()), std::vector<std::string>{"module.bin"});
}

TEST_F(DownloadTest, FailuresReportFalseAndLeaveWhatWasThere) {
  test_support::RefusingPort refusing;
  // The last archive holds just a folder entry, so it opens properly but offers nothing to store.
  // "code" is served normally, which makes its case fail at storing and not at fetching.
  files = {{"not-a-zip", "plain text"}, {"empty.zip", ZipOf({{"folder/", ""}})}, {"code", "bytes"}};
  fs::create_directories(dir.Path() / "a-folder");
  struct Case {
    std::string what;
    std::string url;
    std::int32_t flags;
    fs::path target;
    std::string logged;
  };
  const std::vector<Case> cases = {
      {"no answer", refusing.Url("/files/code"), 0, dir.Path() / "kept.bin",
       "[Zerun][HttpClient] failed to send request to"},
      {"a body that is no archive", server.Url("/files/not-a-zip"), WriteFlags::Zip, dir.Path() / "kept.bin",
       "[Zerun][HttpClient] failed to store the download of"},
      {"an archive without a file", server.Url("/files/empty.zip"), WriteFlags::Zip, dir.Path() / "kept.bin",
       "holds no file"},
      {"a folder where the file should go", server.Url("/files/code"), 0, dir.Path() / "a-folder",
       "[Zerun][HttpClient] failed to store the download of"},
  };
  // Written once and checked after every case, including the one that targets a-folder.
  std::ofstream(dir.Path() / "kept.bin") << "old";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new capture for each case, so a message logged by an earlier one cannot satisfy the check.
    engine::LogCapture log;
    Outcome outcome = Download(c.url, c.target, c.flags);
    EXPECT_FALSE(outcome.success);
    EXPECT_EQ(outcome.digest, std::nullopt);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.logged));
    EXPECT_EQ(ReadFile(dir.Path() / "kept.bin"), "old");
    EXPECT_TRUE(fs::is_directory(dir.Path() / "a-folder"));
    // Searches the whole test folder, so a temporary file left beside the target or inside
    // a-folder would be found.
    EXPECT_EQ(FilesBelow(dir.Path()), std::vector<std::string>{"kept.bin"});
  }
}

}  // namespace
