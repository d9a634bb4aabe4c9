#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "publish/publisher.h"
#include "storage/crypt.h"
#include "storage/unzip.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

void WriteText(const fs::path& path, const std::string& text) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class Publish : public ::testing::Test {
 protected:
  test_support::TempDir dir;
  fs::path sources = dir.Path() / "lua";
  fs::path assets = dir.Path() / "assets";
};

TEST_F(Publish, CoreArchiveHoldsScrambledModulesUnderTheirNameDigests) {
  WriteText(sources / "Application/init.lua", "return 1");
  WriteText(sources / "Game/Board/rules.lua", "");
  WriteText(sources / "notes.txt", "not a module");

  publish::ModuleSet modules = publish::CollectModules(sources);
  ASSERT_EQ(modules.size(), 2u);
  publish::PackagedAssets written = publish::WritePackagedAssets(modules, assets);

  ZipArchive archive = ZipArchive::OpenFile(written.coreArchive);
  ASSERT_EQ(archive.EntryCount(), 2u);
  engine::Bytes content;
  auto init = archive.Find(Crypt::CryptSHA256String("Application.init"));
  ASSERT_TRUE(init.has_value());
  archive.Read(*init, content);
  Crypt::CryptBytesInPlace(content);
  EXPECT_EQ(std::string(content.begin(), content.end()), "return 1");

  auto rules = archive.Find(Crypt::CryptSHA256String("Game.Board.rules"));
  ASSERT_TRUE(rules.has_value());
  archive.Read(*rules, content);
  EXPECT_TRUE(content.empty());
}

TEST_F(Publish, DigestListNamesTheDigestOfTheScrambledBytes) {
  WriteText(sources / "Application/init.lua", "abc");
  publish::PackagedAssets written = publish::WritePackagedAssets(publish::CollectModules(sources), assets);

  std::string stored = ReadText(written.digestList);
  engine::Bytes text(stored.begin(), stored.end());
  Crypt::CryptBytesInPlace(text);
  engine::Bytes scrambled = Crypt::CryptBytes(engine::Bytes{'a', 'b', 'c'});
  EXPECT_EQ(std::string(text.begin(), text.end()),
            "[\"Application.init\"] = \"" + Crypt::CryptMD5Bytes(scrambled) + "\"\n");
  EXPECT_EQ(written.digestList.parent_path(), assets / "a");
}

TEST_F(Publish, CdnTreeServesModulesAndCatalogueByContentDigest) {
  WriteText(sources / "Application/init.lua", "return 2");
  publish::ModuleSet modules = publish::CollectModules(sources);
  fs::path cdn = dir.Path() / "cdn";
  std::string catalogueDigest = publish::WriteCdnTree(modules, cdn);

  const publish::Module& init = modules.at("Application.init");
  EXPECT_EQ(ReadText(cdn / "objects" / init.digest).size(), init.scrambled.size());
  EXPECT_EQ(ReadText(cdn / "objects" / catalogueDigest),
            "[\"scripts/Application.init\"] = \"" + init.digest + "\"\n");
  EXPECT_EQ(ReadText(cdn / "catalogue.txt"), catalogueDigest);
}

TEST_F(Publish, ModulesDifferingOnlyInCaseAreRefused) {
  WriteText(sources / "Application/init.lua", "");
  WriteText(sources / "application/Init.lua", "");
  EXPECT_THROW(publish::CollectModules(sources), std::runtime_error);
}

TEST_F(Publish, MissingOrEmptySourceFolderIsAnError) {
  EXPECT_THROW(publish::CollectModules(dir.Path() / "absent"), std::runtime_error);
  WriteText(sources / "README.txt", "no modules here");
  EXPECT_THROW(publish::CollectModules(sources), std::runtime_error);
}

}  // namespace
