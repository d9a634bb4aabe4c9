// Asset bundles: the format, loading from a stream, one bundle of a name per world, assets and unloading.
#include "engine/assets/asset_bundle.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "engine/assets/memory_stream.h"
#include "engine/log.h"
#include "engine/world.h"

namespace {

using engine::AssetBundle;
using engine::AssetBundleEntry;
using engine::Bytes;
using engine::MemoryStream;

// Encodes small bundles in memory, loads them through a stream and checks what a bundle hands out,
// what is refused and when bundles and assets end. Sample builds the bytes, and Load wraps them in
// a MemoryStream for LoadFromStream, which answers a refusal with null and an error line that the
// fixture's LogCapture picks up. Bundles belong to a world without one being passed, and their
// names are unique in it. Refs show whether an object is gone after an unload, where a raw pointer
// would dangle.
Bytes Of(const std::string& text) {
  return Bytes(text.begin(), text.end());
}

// One text, one asset with a byte outside ASCII and one of length 0, so loading has to keep bytes
// as they are and cope with no data.
Bytes Sample(const std::string& name = "ui") {
  return engine::EncodeAssetBundle(
      name, {{"title.txt", Of("Zerun")}, {"icons/star.png", Of("\x89PNG")}, {"empty", {}}});
}

// The stream is handed over for good; the returned bundle is ended by Unload or with its world,
// and the tests never delete it.
AssetBundle* Load(Bytes bytes) {
  return AssetBundle::LoadFromStream(std::make_unique<MemoryStream>(std::move(bytes)));
}

class AssetBundleTest : public ::testing::Test {
 protected:
  engine::World world;
  engine::LogCapture log;
};

TEST_F(AssetBundleTest, ABundleTellsItsNameAndAssetsAndLoadsEachAssetOnce) {
  AssetBundle* bundle = Load(Sample());
  ASSERT_NE(bundle, nullptr);
  EXPECT_EQ(bundle->Name(), "ui");
  EXPECT_EQ(bundle->GetAllAssetNames(), (std::vector<std::string>{"title.txt", "icons/star.png", "empty"}));
  EXPECT_TRUE(bundle->Contains("empty"));
  EXPECT_FALSE(bundle->Contains("missing"));

  engine::DataAsset* title = bundle->LoadAsset("title.txt");
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->Name(), "title.txt");
  EXPECT_EQ(title->GetText(), "Zerun");
  EXPECT_EQ(bundle->LoadAsset("title.txt"), title);
  EXPECT_EQ(bundle->LoadAsset("icons/star.png")->GetBytes(), Of("\x89PNG"));
  EXPECT_TRUE(bundle->LoadAsset("empty")->GetBytes().empty());
  EXPECT_EQ(bundle->LoadAsset("missing"), nullptr);
  EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles(), std::vector<AssetBundle*>{bundle});
}

TEST_F(AssetBundleTest, ABundleStartsWhereTheStreamStands) {
  Bytes data = Of("prefix");
  const Bytes bundle = Sample();
  data.insert(data.end(), bundle.begin(), bundle.end());
  auto stream = std::make_unique<MemoryStream>(data);
  // Skips the six bytes of "prefix". The asset read below shows that the bundle's positions count
  // from here, not from the start of the stream.
  stream->Seek(6, engine::SeekOrigin::Begin);
  AssetBundle* loaded = AssetBundle::LoadFromStream(std::move(stream));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->LoadAsset("title.txt")->GetText(), "Zerun");
}

TEST_F(AssetBundleTest, ASecondBundleOfTheSameNameIsRefusedUntilTheFirstIsUnloaded) {
  AssetBundle* first = Load(Sample("ui"));
  ASSERT_NE(first, nullptr);
  // The contents differ from the first bundle's, so the name alone gets this one refused.
  EXPECT_EQ(Load(engine::EncodeAssetBundle("ui", {{"other", Of("x")}})), nullptr);
  EXPECT_TRUE(
      log.Contains(engine::LogLevel::Error, "'ui' cannot be loaded: a bundle of that name is loaded"));
  EXPECT_NE(Load(Sample("ui-hd")), nullptr);

  engine::Ref<AssetBundle> ref(first);
  first->Unload(true);
  EXPECT_TRUE(engine::IsNull(ref));
  AssetBundle* again = Load(Sample("ui"));
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again->LoadAsset("title.txt")->GetText(), "Zerun");
}

TEST_F(AssetBundleTest, UnloadingKeepsLoadedAssetsUnlessAllAreAskedToGo) {
  AssetBundle* bundle = Load(Sample("a"));
  engine::Ref<engine::DataAsset> kept(bundle->LoadAsset("title.txt"));
  // Ends the bundle but leaves the asset alive; the pointer must not be used again until it is
  // reassigned.
  bundle->Unload(false);
  ASSERT_FALSE(engine::IsNull(kept));
  EXPECT_EQ(kept->GetText(), "Zerun");

  bundle = Load(Sample("b"));
  engine::Ref<engine::DataAsset> gone(bundle->LoadAsset("title.txt"));
  bundle->Unload(true);
  EXPECT_TRUE(engine::IsNull(gone));
  EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(AssetBundleTest, BundlesEndWithTheirWorld) {
  engine::Ref<AssetBundle> ref;
  {
    // While both worlds exist the new bundle goes to the inner one, so it ends with this block and
    // leaves the name free in the outer world.
    engine::World inner;
    ref = Load(Sample());
    ASSERT_FALSE(engine::IsNull(ref));
  }
  EXPECT_TRUE(engine::IsNull(ref));
  // The outer world has a bundle of that name no more than it had before.
  EXPECT_NE(Load(Sample()), nullptr);
}

// The encoded sample, cut or changed where each check of the reader sits.
TEST_F(AssetBundleTest, DataThatIsNoBundleIsRefusedWithTheReason) {
  const Bytes good = Sample();
  auto changed = [&](std::size_t at, std::uint8_t value) {
    Bytes bytes = good;
    bytes[at] = value;
    return bytes;
  };
  auto cut = [&](std::size_t size) { return Bytes(good.begin(), good.begin() + static_cast<long>(size)); };
  Bytes twice = engine::EncodeAssetBundle("x", {{"a", Of("1")}, {"b", Of("2")}});
  // The encoder refuses a repeated name, so the bytes are patched instead. From the end come two
  // bytes of data and four that close the entry, then the one-byte name: index size - 7.
  twice[twice.size() - 2 - 4 - 1] = 'a';  // the second asset's name becomes "a"
  // Offsets 4, 6 and 13 fall in the version, the name's length and the asset count of the encoded
  // sample, so a change of the format has to be followed here.
  const struct {
    const char* label;
    Bytes bytes;
    const char* reason;
  } cases[] = {
      {"empty", {}, "the data ends inside the header"},
      {"other magic", changed(0, 'X'), "does not start as an asset bundle does"},
      {"other version", changed(4, 2), "format version 2"},
      {"name of length 0", changed(6, 0), "the bundle's name has a length of 0 bytes"},
      {"cut in the table", cut(20), "ends inside the table entry"},
      {"cut in the data", cut(good.size() - 1), "but only"},
      {"asset count beyond the limit", changed(13, 0xFF), "more than the 65536"},
      {"an asset name twice", twice, "the asset 'a' is in the table twice"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Otherwise a reason logged by an earlier case could satisfy this one.
    log.Clear();
    EXPECT_EQ(Load(c.bytes), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogLevel::Error, c.reason))
        << (log.Lines().empty() ? "" : log.Lines()[0].text);
  }
  EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(AssetBundleTest, EncodingRefusesWhatTheReaderWouldRefuse) {
  // Where the reader answers with null and a log line, the encoder throws, so the mistake shows
  // before any bytes are written out.
  EXPECT_THROW(engine::EncodeAssetBundle("", {}), std::invalid_argument);
  EXPECT_THROW(engine::EncodeAssetBundle(std::string(1025, 'n'), {}), std::invalid_argument);
  EXPECT_THROW(engine::EncodeAssetBundle("x", {{"", {}}}), std::invalid_argument);
  EXPECT_THROW(engine::EncodeAssetBundle("x", {{"a", {}}, {"a", {}}}), std::invalid_argument);
}

}  // namespace
