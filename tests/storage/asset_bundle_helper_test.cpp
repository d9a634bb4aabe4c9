// Loading scrambled bundles from the packaged assets and the data folder, copying them, and the
// development switchboard.
#include "storage/asset_bundle_helper.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/assets/asset_bundle.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/world.h"
#include "storage/bundle_scrambler.h"
#include "storage/resources_helper.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using engine::Bytes;
using engine::LogLevel;

// Builds a bundle in the form the loading tests put on disk: encoded first, then XORed as a whole
// with the bundle key. The name goes inside the encoded bytes, so it can differ from the file
// name.
Bytes ScrambledBundle(const std::string& name) {
  Bytes bytes =
      engine::EncodeAssetBundle(name, {{"title.txt", ToBytes("Zerun")}, {"board.json", ToBytes("{}")}});
  storage::XorWithKey(bytes, storage::BundleKey());
  return bytes;
}

// Creates the parent folders first, so a test can name a nested path that does not exist yet.
void Put(const fs::path& path, const Bytes& bytes) {
  fs::create_directories(path.parent_path());
  WriteTestFile(path, std::string(bytes.begin(), bytes.end()));
}

// Points the application's packaged assets and data folder into a temporary folder that holds one
// scrambled bundle, "ui". The helper's functions are static and receive no folder, so Configure
// has to run before a test calls them.
class AssetBundleHelperTest : public ::testing::Test {
 protected:
  AssetBundleHelperTest() {
    engine::AppConfig config;
    config.packagedAssetsPath = folder / "assets";
    config.dataPath = folder / "data";
    config.settingsPath = folder / "settings.db";
    engine::Application::Configure(config);
    Put(folder / "assets/a/ui.bundle", ScrambledBundle("ui"));
  }
  // This body runs before the members are destroyed, so the configuration stops naming the
  // temporary folder while that folder still exists.
  ~AssetBundleHelperTest() override { engine::Application::Configure(engine::AppConfig{}); }

  TempFolder folder;
  engine::World world;
  engine::LogCapture log;
};

TEST_F(AssetBundleHelperTest, APackagedBundleIsUnscrambledAsItLoads) {
  // The path is relative to the packaged assets, so this reads assets/a/ui.bundle.
  engine::AssetBundle* bundle = AssetBundleHelper::LoadFromStreamingAssets("a/ui.bundle");
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(bundle->Name(), "ui");
  EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{"title.txt", "board.json"}));
  EXPECT_EQ(bundle->LoadAsset("title.txt")->GetText(), "Zerun");
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(AssetBundleHelperTest, LoadingTheSameBundleTwiceAnswersNullAndSaysWhichPath) {
  ASSERT_NE(AssetBundleHelper::LoadFromStreamingAssets("a/ui.bundle"), nullptr);
  EXPECT_EQ(AssetBundleHelper::LoadFromStreamingAssets("a/ui.bundle"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "已加载的bundle: a/ui.bundle"));

  // The same bundle under another file name, from the data folder, is the same bundle.
  const std::string copy = folder / "data/a/copy.bundle";
  Put(copy, ScrambledBundle("ui"));
  log.Clear();
  // This loader takes the full path, unlike the packaged one. It refuses the copy because a bundle
  // named "ui" is still loaded, although it came from another folder and file.
  EXPECT_EQ(AssetBundleHelper::LoadFromPersistentData(copy), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "已加载的bundle: " + copy));
}

TEST_F(AssetBundleHelperTest, ABundleOfTheDataFolderKeepsReadingItsFileWhileLoaded) {
  const std::string path = folder / "data/a/hd.bundle";
  Put(path, ScrambledBundle("hd"));
  engine::AssetBundle* bundle = AssetBundleHelper::LoadFromPersistentData(path);
  ASSERT_NE(bundle, nullptr);
  // The asset is read after the load call has returned, so the bundle's source of bytes must
  // outlive that call.
  EXPECT_EQ(bundle->LoadAsset("board.json")->GetText(), "{}");
  // Without the unload, the second load of "hd" would count as a duplicate and answer null.
  bundle->Unload(true);
  EXPECT_NE(AssetBundleHelper::LoadFromPersistentData(path), nullptr);
  // A missing file in the data folder throws, whereas a missing packaged file answers null and
  // logs a line.
  EXPECT_THROW(AssetBundleHelper::LoadFromPersistentData(folder / "data/a/missing.bundle"),
               fs::filesystem_error);
}

TEST_F(AssetBundleHelperTest, MissingEmptyAndUnscrambledPackagedFilesAnswerNull) {
  EXPECT_EQ(AssetBundleHelper::LoadFromStreamingAssets("a/missing.bundle"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Info, "File not found a/missing.bundle"));

  Put(folder / "assets/a/empty.bundle", {});
  log.Clear();
  // An empty file answers null without a log line, unlike a missing or an undecodable one.
  EXPECT_EQ(AssetBundleHelper::LoadFromStreamingAssets("a/empty.bundle"), nullptr);
  EXPECT_TRUE(log.Lines().empty());

  // This bundle is written without the XOR. Unscrambling it on load garbles it, and the failure is
  // logged with the same text as a duplicate.
  Put(folder / "assets/a/plain.bundle", engine::EncodeAssetBundle("plain", {}));
  EXPECT_EQ(AssetBundleHelper::LoadFromStreamingAssets("a/plain.bundle"), nullptr);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "已加载的bundle: a/plain.bundle"));
  EXPECT_TRUE(engine::AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(AssetBundleHelperTest, CopyingPutsTheScrambledBytesBelowTheDataFolderOverWhatIsThere) {
  const fs::path target = folder.Path() / "data/a/ui.bundle";
  // The 5000 bytes of filler let the comparison notice old content that survives the copy.
  Put(target, Bytes(5000, 1));
  // The name is relative to the folder "a" on both sides: assets/a/ui.bundle goes to
  // data/a/ui.bundle.
  AssetBundleHelper::CopyStreamingAssetToPersistentPath("ui.bundle");
  // Comparing the raw files shows that the copy stays scrambled, and the load below relies on
  // that.
  EXPECT_EQ(ReadTestFile(target), ReadTestFile(folder / "assets/a/ui.bundle"));
  EXPECT_NE(AssetBundleHelper::LoadFromPersistentData(target.string()), nullptr);

  Put(folder / "assets/a/sub/deep.bundle", ScrambledBundle("deep"));
  // data/a/sub does not exist at this point, so the copy has to create it.
  AssetBundleHelper::CopyStreamingAssetToPersistentPath("sub/deep.bundle");
  EXPECT_TRUE(fs::is_regular_file(folder.Path() / "data/a/sub/deep.bundle"));
}

TEST_F(AssetBundleHelperTest, CopyingAMissingSourceLogsItAndWritesNothing) {
  AssetBundleHelper::CopyStreamingAssetToPersistentPath("none.bundle");
  EXPECT_TRUE(log.Contains(LogLevel::Info, "File not founda/none.bundle"));
  EXPECT_FALSE(fs::exists(folder.Path() / "data/a/none.bundle"));
}

TEST_F(AssetBundleHelperTest, CopyingRefusesFileNamesThatLeadOutOfTheBundleFolder) {
  // The source exists, so a refusal below comes from the name and not from a missing file.
  Put(folder / "assets/x.bundle", ScrambledBundle("x"));
  // Seen from folder "a", "sub/../../x.bundle" goes one level down and two up, ending beside "a"
  // just like "../x.bundle". The empty name and "." stand for the folder itself and not for a file
  // in it.
  for (const char* name : {"../x.bundle", "sub/../../x.bundle", "/x.bundle", "", "."}) {
    SCOPED_TRACE(name);
    EXPECT_THROW(AssetBundleHelper::CopyStreamingAssetToPersistentPath(name), std::invalid_argument);
  }
  EXPECT_FALSE(fs::exists(folder.Path() / "data/x.bundle"));
}

TEST_F(AssetBundleHelperTest, TheEditorServicesAnswerNothing) {
  // The answers are empty even though a bundle "ui" with a title.txt lies in the packaged assets.
  EXPECT_TRUE(AssetBundleHelper::GetAllAssetBundleNames().empty());
  EXPECT_TRUE(AssetBundleHelper::GetAssetNamesFromAssetBundle("ui").empty());
  EXPECT_TRUE(AssetBundleHelper::GetAssetPathsFromAssetBundleAndAssetName("ui", "title.txt").empty());
  EXPECT_EQ(AssetBundleHelper::LoadAssetAtPath("Assets/ui/title.txt", "TextAsset"), nullptr);
}

TEST(ResourcesHelperTest, RemovesItsSceneObjectAndNamesTheSelectedOption) {
  engine::World world;
  engine::SceneObject& object = world.CreateSceneObject("Resources");
  ResourcesHelper& helper = object.AddComponent<ResourcesHelper>();
  EXPECT_EQ(helper.Impl(), "editor");
  helper.selected = 2;
  EXPECT_EQ(helper.Impl(), "web");
  // Index 2 is still an option and 3 is not, so an out-of-range selection throws instead of
  // falling back to a default.
  helper.selected = 3;
  EXPECT_THROW(helper.Impl(), std::out_of_range);
  EXPECT_TRUE(helper.loadedBundles.empty());
  EXPECT_EQ(ResourcesHelper::Instance.Get(), &helper);

  // The reference is taken before the step because the step removes the object. After it, only the
  // Ref and Instance may be asked, not object or helper.
  engine::Ref<engine::SceneObject> ref(&object);
  world.Step(0.02f);
  EXPECT_TRUE(engine::IsNull(ref));
  EXPECT_TRUE(engine::IsNull(ResourcesHelper::Instance));
}

}  // namespace
