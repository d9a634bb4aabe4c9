/*
 * Checks the comparison of a catalogue with the packaged digests and with what a device holds,
 * which yields the files to download and the downloaded files to delete. Device supplies the
 * stored digests and the existing files through two callbacks, so no real storage is touched.
 * Results are compared as vectors, which makes the catalogue order part of what is checked.
 */
#include "update/code_check.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

using update::Catalogue;
using update::CodeDownload;

// The result of Add is dropped, so a path listed twice by mistake would go unnoticed here.
Catalogue Of(std::initializer_list<std::pair<const char*, const char*>> entries) {
  Catalogue catalogue;
  for (const auto& [path, digest] : entries) catalogue.Add(path, digest);
  return catalogue;
}

struct Device {
  std::map<std::string, std::string> stored;
  std::set<std::string> files;
  // Both callbacks capture this, so the Device must outlive their use. A temporary, as in
  // Device{}.Code(), lives to the end of the full expression and so through the CheckCodes call.
  update::DeviceCode Code() const {
    return {[this](const std::string& m) {
              const auto found = stored.find(m);
              // A module that was never stored reads as an empty digest, not as an error.
              return found == stored.end() ? std::string() : found->second;
            },
            [this](const std::string& m) { return files.count(m) != 0; }};
  }
};

TEST(CheckCodes, OnlyScriptsAreConsideredAndTheirNameLosesEveryScriptsPart) {
  const Catalogue catalogue =
      Of({{"scripts/Application.init", "aa/1"}, {"config/version", "bb/2"}, {"scripts/a/scripts/b", "cc/3"}});
  const update::CodeCheck check = update::CheckCodes(catalogue, Catalogue{}, "https://o/", Device{}.Code());
  const std::vector<CodeDownload> downloads = {{"https://o/aa/1", "Application.init", "aa/1"},
                                               {"https://o/cc/3", "a/b", "cc/3"}};
  EXPECT_EQ(check.downloads, downloads);
  EXPECT_TRUE(check.deletions.empty());
  EXPECT_EQ(update::ModuleNameOf("scripts/scripts/x"), "x");
  // Only the exact text scripts/ is taken out: the leading scriptsx/ does not contain it, so just
  // the tail goes.
  EXPECT_EQ(update::ModuleNameOf("scriptsx/scripts/"), "scriptsx/");
}

TEST(CheckCodes, PackagedThenDownloadedThenFetchInTheCatalogueOrder) {
  const Catalogue catalogue = Of({
      {"scripts/packaged.kept", "aa/1"},     // packaged copy current, no downloaded file
      {"scripts/packaged.over", "aa/2"},     // packaged copy current, an old download to remove
      {"scripts/down.current", "bb/1"},      // stored digest and file agree
      {"scripts/down.fileGone", "bb/2"},     // stored digest agrees, file deleted: fetch again
      {"scripts/down.stale", "bb/3"},        // stored digest of an older file
      {"scripts/packaged.changed", "cc/9"},  // packaged with another digest, nothing downloaded
      {"scripts/unpackaged.empty", ""},      // not packaged, empty digest: packaged copy counts current
  });
  // Packaged digests are listed under module names, without the scripts/ that the catalogue paths
  // carry.
  const Catalogue packaged =
      Of({{"packaged.kept", "aa/1"}, {"packaged.over", "aa/2"}, {"packaged.changed", "cc/1"}});
  Device device;
  device.stored = {
      {"down.current", "bb/1"}, {"down.fileGone", "bb/2"}, {"down.stale", "bb/0"}, {"packaged.over", "aa/2"}};
  // down.fileGone is left out although its digest is stored, and packaged.kept because a file
  // would turn it into a deletion like packaged.over.
  device.files = {"packaged.over", "down.current", "down.stale", "unpackaged.empty"};

  const update::CodeCheck check = update::CheckCodes(catalogue, packaged, "https://o/", device.Code());
  const std::vector<CodeDownload> downloads = {{"https://o/bb/2", "down.fileGone", "bb/2"},
                                               {"https://o/bb/3", "down.stale", "bb/3"},
                                               {"https://o/cc/9", "packaged.changed", "cc/9"}};
  EXPECT_EQ(check.downloads, downloads);
  EXPECT_EQ(check.deletions, (std::vector<std::string>{"packaged.over", "unpackaged.empty"}));
}

TEST(CheckCodes, WithoutPackagedDigestsEveryModuleNotCurrentIsFetched) {
  const Catalogue catalogue = Of({{"scripts/b", "bb/2"}, {"scripts/a", "aa/1"}});
  Device device;
  device.stored = {{"a", "aa/1"}};
  device.files = {"a"};
  const update::CodeCheck check = update::CheckCodes(catalogue, Catalogue{}, "p/", device.Code());
  // Module a has both its digest and its file, which leaves b. The address is prefix and digest
  // joined with nothing added: p/ and bb/2 give p/bb/2.
  EXPECT_EQ(check.downloads, (std::vector<CodeDownload>{{"p/bb/2", "b", "bb/2"}}));
}

}  // namespace
