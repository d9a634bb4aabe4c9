/*
 * Checks reading packaged files through paths relative to one root folder. The fixture builds a
 * small tree in the temporary folder, plus a file just outside the root, and the tests ask Exists
 * and ReadAll about the same paths. Three outcomes are kept apart: a file is read, a path that
 * names no file gives false or a runtime_error, and a path that is refused throws invalid_argument
 * from both. The last test goes through Instance, whose root follows Application::Configure.
 */
#include "engine/platform/packaged_assets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

#include "engine/platform/application.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

class PackagedAssetsTest : public ::testing::Test {
 protected:
  PackagedAssetsTest() {
    std::random_device random;
    // The random part keeps test processes running at the same time out of each other's folders.
    base_ = fs::temp_directory_path() /
            ("zerun-assets-test-" + std::to_string(random()) + std::to_string(random()));
    root_ = base_ / "assets";
    fs::create_directories(root_ / "a" / "nested");
    Write(root_ / "a" / "core.bundle", bundle_);
    Write(root_ / "a" / "nested" / "empty.bin", "");
    Write(root_ / "top.txt", "top");
    // A file just outside the folder, so that a refusal is not mistaken for a missing file.
    Write(base_ / "secret.txt", "outside");
  }
  ~PackagedAssetsTest() override {
    Application::Configure(AppConfig{});
    // The overload taking an error code does not throw on a failed removal, which would end the
    // program from inside a destructor.
    std::error_code ignored;
    fs::remove_all(base_, ignored);
  }

  static void Write(const fs::path& file, const std::string& content) {
    // The temporary stream closes at the end of the statement, so the content is on disk when this
    // returns.
    std::ofstream(file, std::ios::binary) << content;
  }
  static Bytes BytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

  fs::path base_;
  fs::path root_;
  // Binary content with NULs and high bytes, as a scrambled bundle has.
  const std::string bundle_ = std::string("PK\x03\x04\0\0\xff\xfe", 8) + std::string(70000, '\x9c');
};

TEST_F(PackagedAssetsTest, ReadsFilesWithOrWithoutALeadingSlash) {
  const PackagedAssets assets(root_);
  // All spellings name one file: leading and doubled slashes and single dots carry no meaning.
  for (const char* path :
       {"a/core.bundle", "/a/core.bundle", "//a/core.bundle", "a//core.bundle", "./a/./core.bundle"}) {
    EXPECT_TRUE(assets.Exists(path)) << path;
    EXPECT_EQ(assets.ReadAll(path), BytesOf(bundle_)) << path;
  }
  EXPECT_EQ(assets.ReadAll("top.txt"), BytesOf("top"));
  EXPECT_TRUE(assets.Exists("a/nested/empty.bin"));
  EXPECT_TRUE(assets.ReadAll("/a/nested/empty.bin").empty());
}

TEST_F(PackagedAssetsTest, MissingFilesAndFoldersAreNotFiles) {
  const PackagedAssets assets(root_);
  for (const char* path : {"/a/missing.bundle", "a/nested/missing", "a", "/a/nested/"}) {
    EXPECT_FALSE(assets.Exists(path)) << path;
    try {
      assets.ReadAll(path);
      ADD_FAILURE() << "no error for " << path;
    } catch (const std::runtime_error& error) {
      EXPECT_THAT(error.what(), HasSubstr(path));
    }
  }
}

TEST_F(PackagedAssetsTest, PathsLeavingTheFolderAreRefused) {
  const PackagedAssets assets(root_);
  // The backslash counts as a separator even where the system allows it in file names. The last
  // text is 7 + 1 + 4 = 12 bytes with its length given; cut at the NUL it would name top.txt,
  // which exists.
  const std::string refused[] = {
      "../secret.txt",
      "/../secret.txt",
      "a/../../secret.txt",
      "a/nested/../../../secret.txt",
      "a\\..\\..\\secret.txt",
      "..",
      "",
      "/",
      std::string("top.txt\0.png", 12),
  };
  for (const std::string& path : refused) {
    EXPECT_THROW(assets.Exists(path), std::invalid_argument) << path;
    EXPECT_THROW(assets.ReadAll(path), std::invalid_argument) << path;
  }
}

TEST_F(PackagedAssetsTest, InstanceReadsTheConfiguredFolder) {
  AppConfig config;
  config.dataPath = base_ / "files";
  config.settingsPath = base_ / "settings.db";
  config.packagedAssetsPath = root_;
  Application::Configure(config);
  EXPECT_TRUE(PackagedAssets::Instance().Exists("/a/core.bundle"));

  // The same file loses its a/ prefix once the root moves down a level, so an instance still
  // holding the old root would fail here.
  config.packagedAssetsPath = root_ / "a";
  Application::Configure(config);
  EXPECT_EQ(PackagedAssets::Instance().Root(), root_ / "a");
  EXPECT_TRUE(PackagedAssets::Instance().Exists("core.bundle"));
  EXPECT_FALSE(PackagedAssets::Instance().Exists("a/core.bundle"));
}

}  // namespace
}  // namespace engine
