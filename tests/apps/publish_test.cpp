/*
 * Calls the publishing functions directly and reads their output back through the engine's,
 * storage's and updater's own readers, so writer and reader are held to one format. CollectModules
 * turns a source folder into a ModuleSet, which is then checked for syntax, searched for warnings,
 * or written as packaged assets or a CDN tree. Bundles take a separate path, from CollectBundles
 * to WriteBundles. Bad source files and folders raise std::runtime_error, while bad CDN settings
 * raise std::invalid_argument.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "config/build_settings.h"
#include "engine/assets/asset_bundle.h"
#include "engine/log.h"
#include "engine/world.h"
#include "publish/publisher.h"
#include "storage/asset_bundle_memory_stream.h"
#include "storage/crypt.h"
#include "storage/unzip.h"
#include "support/temp_dir.h"
#include "support/text_file.h"
#include "update/catalogue.h"
#include "update/client_tags.h"
#include "update/server_address.h"

namespace fs = std::filesystem;

namespace {

using test_support::ReadText;
using test_support::WriteText;

// Gives each test its own temporary folder. Both paths are built from dir by their initialisers,
// so dir must stay declared before them. Neither folder is created here, which lets a test start
// without one.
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
  // notes.txt is passed over without an error, which leaves the two .lua files.
  ASSERT_EQ(modules.size(), 2u);
  publish::PackagedAssets written = publish::WritePackagedAssets(modules, assets);

  ZipArchive archive = ZipArchive::OpenFile(written.coreArchive);
  ASSERT_EQ(archive.EntryCount(), 2u);
  engine::Bytes content;
  // Entries are named by the SHA-256 of the dotted module name: Application/init.lua becomes
  // "Application.init" before it is hashed.
  auto init = archive.Find(Crypt::CryptSHA256String("Application.init"));
  ASSERT_TRUE(init.has_value());
  archive.Read(*init, content);
  Crypt::CryptBytesInPlace(content);
  EXPECT_EQ(std::string(content.begin(), content.end()), "return 1");

  auto rules = archive.Find(Crypt::CryptSHA256String("Game.Board.rules"));
  // An empty module still gets an entry. The buffer holds "return 1" from the read above, so the
  // check below also shows that Read replaces the old content.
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
  // The digest covers the scrambled form of "abc", not the source text. The list is itself
  // scrambled, hence the step above before it can be compared.
  engine::Bytes scrambled = Crypt::CryptBytes(engine::Bytes{'a', 'b', 'c'});
  EXPECT_EQ(std::string(text.begin(), text.end()),
            "[\"Application.init\"] = \"" + Crypt::CryptMD5Bytes(scrambled) + "\"\n");
  EXPECT_EQ(written.digestList.parent_path(), assets / "a");
}

TEST_F(Publish, CdnTreeIsLaidOutAsTheCdnsPathsAndReadsBackAsTheHostReadsIt) {
  WriteText(sources / "Application/init.lua", "return 2");
  WriteText(sources / "Game/rules.lua", "return {}");
  publish::ModuleSet modules = publish::CollectModules(sources);
  fs::path cdn = dir.Path() / "cdn";
  publish::CdnSettings settings = publish::CdnSettings::Defaults();
  settings.tag = "line-a";
  settings.catalogueUrl = "https://svc.example/catalogue/version";
  settings.objectsUrl = "https://cdn.example/tolva/objects";  // the "/" is added
  const publish::CdnTree tree = publish::WriteCdnTree(modules, cdn, settings);

  EXPECT_EQ(tree.clientTags, cdn / "config/client_tags/tolva-official.json");
  // The test sets no version, so 13 is the latest that publishing writes by itself. 12 gets the
  // same tag, and 14, being past it, gets an empty string.
  EXPECT_EQ(update::ResolveClientTag(ReadText(tree.clientTags), 13), "line-a");
  EXPECT_EQ(update::ResolveClientTag(ReadText(tree.clientTags), 12), "line-a");  // below latest
  EXPECT_EQ(update::ResolveClientTag(ReadText(tree.clientTags), 14), "");

  EXPECT_EQ(tree.serverAddress, cdn / "config/server_url.json");
  const auto entry = update::FindServerAddress(ReadText(tree.serverAddress), "line-a");
  ASSERT_TRUE(entry.has_value());
  EXPECT_EQ(entry->catalogue, "https://svc.example/catalogue/version");
  EXPECT_EQ(entry->cdn, "https://cdn.example/tolva/objects/");

  EXPECT_EQ(tree.objects, cdn / "tolva/objects");
  // catalogue.txt holds only a digest. The catalogue itself lies among the objects under that
  // digest, so a reader needs two steps to reach it.
  EXPECT_EQ(ReadText(cdn / "catalogue.txt"), tree.catalogueDigest);
  const std::string catalogueText = ReadText(tree.objects / tree.catalogueDigest);
  EXPECT_EQ(Crypt::CryptMD5Bytes(engine::Bytes(catalogueText.begin(), catalogueText.end())),
            tree.catalogueDigest);
  update::Catalogue catalogue;
  update::LuaTableToDictionary(catalogueText, catalogue);
  ASSERT_EQ(catalogue.Size(), 2u);
  // Follows each module as a client would: name to digest through the catalogue, then digest to
  // the object file, whose bytes must be the scrambled module.
  for (const auto& [name, module] : modules) {
    const std::string* digest = catalogue.Find("scripts/" + name);
    ASSERT_NE(digest, nullptr) << name;
    EXPECT_EQ(*digest, module.digest);
    const std::string object = ReadText(tree.objects / *digest);
    EXPECT_EQ(engine::Bytes(object.begin(), object.end()), module.scrambled);
  }
}

TEST_F(Publish, TheTestEnvironmentHasItsOwnServerAddressFile) {
  WriteText(sources / "Application/init.lua", "");
  publish::CdnSettings settings = publish::CdnSettings::Defaults();
  settings.environment = "tolva-test";
  const publish::CdnTree tree = publish::WriteCdnTree(publish::CollectModules(sources), dir.Path(), settings);
  // The test environment puts a suffix on the server address file, while the client tags file
  // takes the environment's full name.
  EXPECT_EQ(tree.serverAddress, dir.Path() / "config/server_url_test.json");
  EXPECT_EQ(tree.clientTags, dir.Path() / "config/client_tags/tolva-test.json");
}

TEST_F(Publish, CdnSettingsThatCouldNotWorkOrCouldLeaveTheTreeAreRefused) {
  WriteText(sources / "Application/init.lua", "");
  const publish::ModuleSet modules = publish::CollectModules(sources);
  // Every case starts from fresh defaults and changes one field, so a refusal can only be due to
  // that field.
  const std::vector<std::pair<const char*, publish::CdnSettings>> cases = [] {
    std::vector<std::pair<const char*, publish::CdnSettings>> all;
    const auto with = [&](const char* what, auto change) {
      publish::CdnSettings settings = publish::CdnSettings::Defaults();
      change(settings);
      all.emplace_back(what, settings);
    };
    with("empty tag", [](auto& s) { s.tag = ""; });
    // %2e is an encoded dot, so the path means /a/../b/. It is refused, whereas the plain dot
    // segments further down are resolved.
    with("objects path escaped", [](auto& s) { s.objectsUrl = "https://cdn.example/a/%2e%2e/b/"; });
    with("objects not http", [](auto& s) { s.objectsUrl = "file:///etc/"; });
    with("objects with a query", [](auto& s) { s.objectsUrl = "https://cdn.example/o/?x=1"; });
    with("catalogue not an address", [](auto& s) { s.catalogueUrl = "catalogue"; });
    // The environment becomes part of a file name, so a slash in it would lead to another folder.
    with("environment with a folder", [](auto& s) { s.environment = "../tolva"; });
    return all;
  }();
  for (const auto& [what, settings] : cases) {
    EXPECT_THROW(publish::WriteCdnTree(modules, dir.Path() / "cdn", settings), std::invalid_argument) << what;
  }
  // All the cases share one output folder, so a single check after the loop covers them all.
  EXPECT_FALSE(fs::exists(dir.Path() / "cdn" / "catalogue.txt"));

  // Dot segments are resolved as every client resolves them before asking: this path is /b/.
  publish::CdnSettings up = publish::CdnSettings::Defaults();
  // The first ".." cancels "a", the second has nothing left to remove at the root, and "b"
  // remains.
  up.objectsUrl = "https://cdn.example/a/../../b/";
  EXPECT_EQ(publish::WriteCdnTree(modules, dir.Path() / "cdn", up).objects, dir.Path() / "cdn" / "b");
}

TEST_F(Publish, SyntaxErrorsAreReportedWithFileAndLineForEveryModule) {
  WriteText(sources / "Application/init.lua", "return 1");
  WriteText(sources / "Game/a.lua", "local x =\nreturn x");
  WriteText(sources / "Game/b.lua", "\n\nfunction f(");
  WriteText(sources / "Game/c.lua", "\x1bLua");  // a precompiled chunk is not text
  const publish::ModuleSet modules = publish::CollectModules(sources);
  try {
    publish::CheckSyntax(modules);
    // Without this the test would pass when CheckSyntax throws nothing, since the expectations sit
    // in the handler.
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    const std::string message = error.what();
    // Three of the four modules are broken, so the check must go on past the first error and
    // gather them all in one message.
    EXPECT_NE(message.find("3 modules do not compile"), std::string::npos) << message;
    EXPECT_NE(message.find((sources / "Game/a.lua").string() + ":2:"), std::string::npos) << message;
    EXPECT_NE(message.find((sources / "Game/b.lua").string() + ":3:"), std::string::npos) << message;
    EXPECT_NE(message.find("attempt to load a binary chunk"), std::string::npos) << message;
  }
  WriteText(sources / "Game/a.lua", "return 1");
  WriteText(sources / "Game/b.lua", "return 1");
  WriteText(sources / "Game/c.lua", "return 1");
  // Collects again, because the earlier set was made before the files were mended.
  EXPECT_NO_THROW(publish::CheckSyntax(publish::CollectModules(sources)));
}

TEST_F(Publish, AMissingEntryModuleIsWarnedAbout) {
  WriteText(sources / "Game/rules.lua", "");
  EXPECT_EQ(publish::Warnings(publish::CollectModules(sources)).size(), 1u);
  WriteText(sources / "application/Init.lua", "");  // found by the host whatever the letter case
  EXPECT_TRUE(publish::Warnings(publish::CollectModules(sources)).empty());
}

TEST_F(Publish, NamesTheCatalogueCannotCarryAreRefused) {
  // Names are written between double quotes, which a quote inside the name would end early. The
  // refusal comes while collecting, before any output.
  WriteText(sources / "Game/say\"hi\".lua", "");
  EXPECT_THROW(publish::CollectModules(sources), std::runtime_error);
}

TEST_F(Publish, ModulesDifferingOnlyInCaseAreRefused) {
  // The host finds modules whatever the letter case, so these two names would stand for the same
  // module.
  WriteText(sources / "Application/init.lua", "");
  WriteText(sources / "application/Init.lua", "");
  EXPECT_THROW(publish::CollectModules(sources), std::runtime_error);
}

TEST_F(Publish, MissingOrEmptySourceFolderIsAnError) {
  EXPECT_THROW(publish::CollectModules(dir.Path() / "absent"), std::runtime_error);
  // A folder that exists but holds no .lua file is refused just like an absent one.
  WriteText(sources / "README.txt", "no modules here");
  EXPECT_THROW(publish::CollectModules(sources), std::runtime_error);
}

TEST_F(Publish, EveryFolderOfTheBundlesFolderBecomesAScrambledBundleOfItsFiles) {
  const fs::path bundles = dir.Path() / "bundles";
  WriteText(bundles / "ui/title.txt", "Zerun");
  WriteText(bundles / "ui/icons/star.png", "star");
  WriteText(bundles / "hd/board.json", "{}");
  const std::vector<publish::BundleSource> built = publish::CollectBundles(bundles);
  ASSERT_EQ(built.size(), 2u);
  // Bundles come back sorted by name: "hd" is first although "ui" was written first.
  EXPECT_EQ(built[0].name, "hd");
  // Counts files at any depth: title.txt and icons/star.png.
  EXPECT_EQ(built[1].assets, 2u);
  const std::vector<fs::path> files = publish::WriteBundles(built, assets);
  EXPECT_EQ(files, (std::vector<fs::path>{assets / "a/hd.bundle", assets / "a/ui.bundle"}));

  engine::World world;
  const std::string bytes = ReadText(assets / "a/ui.bundle");
  EXPECT_EQ(bytes.find("Zerun"), std::string::npos);  // scrambled
  // The bytes go in still scrambled, with no Crypt call here, so undoing it is left to the stream
  // and the loader.
  engine::AssetBundle* ui = engine::AssetBundle::LoadFromStream(
      std::make_unique<AssetBundleMemoryStream>(engine::Bytes(bytes.begin(), bytes.end())));
  ASSERT_NE(ui, nullptr);
  EXPECT_EQ(ui->Name(), "ui");
  // Asset names are paths relative to the bundle's folder, with forward slashes, in sorted order.
  EXPECT_EQ(ui->GetAllAssetNames(), (std::vector<std::string>{"icons/star.png", "title.txt"}));
  EXPECT_EQ(ui->LoadAsset("title.txt")->GetText(), "Zerun");
}

TEST_F(Publish, ABundlesFolderWithAnythingButBundleFoldersIsRefused) {
  const fs::path bundles = dir.Path() / "bundles";
  const struct {
    const char* label;
    fs::path file;
    const char* message;
  } cases[] = {
      {"a loose file", "loose.txt", "one folder per bundle"},
      {"a name with a space", "my ui/a.txt", "letters, digits"},
      {"the core archive's name", std::string(build_settings::storage::coreArchiveName) + "/a.txt",
       "the core archive's"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Clears the previous case's bad entry, which would otherwise be refused in place of this one.
    fs::remove_all(bundles);
    // A valid bundle stands beside each bad entry, so one bad entry must refuse the whole folder.
    WriteText(bundles / "ok/a.txt", "a");
    WriteText(bundles / c.file, "x");
    try {
      publish::CollectBundles(bundles);
      // Unlike FAIL, this does not leave the test, so the remaining cases still run.
      ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find(c.message), std::string::npos) << error.what();
    }
  }
  fs::remove_all(bundles);
  // A bundle folder whose only content is an empty subfolder has no files to pack and is refused.
  fs::create_directories(bundles / "empty/sub");
  EXPECT_THROW(publish::CollectBundles(bundles), std::runtime_error);
  EXPECT_THROW(publish::CollectBundles(dir.Path() / "none"), std::runtime_error);
}

}  // namespace
