/*
 * Checks, without any network access, how a client picks its release line and the addresses it
 * loads from. A client tags file plus a version code yields a tag, and that tag then selects one
 * entry of the server address file, which gives the catalogue service and the objects prefix. Path
 * and prefix helpers depend on the channel alone. Bad input must surface as an UpdateError whose
 * text names the faulty member, so the tables match on message fragments.
 */
#include <gtest/gtest.h>

#include "boot/game_core_config.h"
#include "update/client_tags.h"
#include "update/server_address.h"
#include "update/update_error.h"

namespace {

// One row of the table below. Rows that expect a tag leave the last field out and rely on its null
// default, while error rows set tag to null and give the fragment.
struct TagCase {
  const char* what;
  const char* file;
  std::int32_t versionCode;
  const char* tag;  // null: an error whose message holds `error`
  const char* error = nullptr;
};

// The rows fix the order of the choice for code 13: a member named "13" wins first, then
// below_latest if 13 is not above latest_version, else an empty tag. With latest_version 12 the
// result is empty, with 13 or 40 it is "old". An empty own tag is a valid result, and below_latest
// may be missing as long as it isn't needed.
TEST(ClientTags, OwnMemberThenBelowLatestThenNone) {
  const std::vector<TagCase> cases = {
      {"own member whatever latest says", R"({"latest_version":20,"13":"line-13","below_latest":"old"})", 13,
       "line-13"},
      {"own member above latest", R"({"latest_version":5,"13":"line-13"})", 13, "line-13"},
      {"equal to latest counts as not above", R"({"latest_version":13,"below_latest":"old"})", 13, "old"},
      {"below latest", R"({"latest_version":40,"below_latest":"old"})", 13, "old"},
      {"above latest: no tag", R"({"latest_version":12,"below_latest":"old"})", 13, ""},
      {"an empty own tag", R"({"latest_version":13,"13":""})", 13, ""},
      {"members of other codes do not count", R"({"latest_version":12,"12":"a","14":"b"})", 13, ""},
      {"not JSON", "latest_version: 13", 13, nullptr, "client tags file: not JSON"},
      {"not an object", "[13]", 13, nullptr, "not a JSON object but array"},
      {"no latest_version", R"({"13":"line-13"})", 13, nullptr, "no member \"latest_version\""},
      {"latest_version as text", R"({"latest_version":"13","13":"a"})", 13, nullptr,
       "\"latest_version\" is string, not an integer"},
      {"latest_version not whole", R"({"latest_version":13.5,"13":"a"})", 13, nullptr, "not an integer"},
      {"below_latest needed and missing", R"({"latest_version":13})", 13, nullptr,
       "no member \"below_latest\""},
      {"own tag not text", R"({"latest_version":13,"13":13})", 13, nullptr, "\"13\" is number, not text"},
      {"below_latest not text", R"({"latest_version":20,"below_latest":null})", 13, nullptr,
       "\"below_latest\" is null, not text"},
  };
  for (const TagCase& c : cases) {
    if (c.tag != nullptr) {
      EXPECT_EQ(update::ResolveClientTag(c.file, c.versionCode), c.tag) << c.what;
      continue;
    }
    // The failure line is reached only when nothing was thrown. It is non-fatal, so the remaining
    // rows still run.
    try {
      update::ResolveClientTag(c.file, c.versionCode);
      ADD_FAILURE() << c.what << ": no error";
    } catch (const update::UpdateError& error) {
      EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << c.what << ": " << error.what();
    }
  }
}

// The tags path carries the full channel name, whereas the address path only tells the test
// channel from the others tried here: tolva-pre shares the file of tolva-official.
TEST(RemotePaths, FilesOfTheEnvironmentAndPrefixesOfTheChannel) {
  EXPECT_EQ(update::ClientTagsPath("tolva-official"), "/config/client_tags/tolva-official.json");
  EXPECT_EQ(update::ServerAddressPath("tolva-test"), "/config/server_url_test.json");
  EXPECT_EQ(update::ServerAddressPath("tolva-official"), "/config/server_url.json");
  EXPECT_EQ(update::ServerAddressPath("tolva-pre"), "/config/server_url.json");

  const std::vector<std::string> one{"https://a"};
  const std::vector<std::string> two{"https://a", "https://b"};
  EXPECT_EQ(update::CdnPrefixes("taptap", "https://a", "https://b"), one);
  // These channels get both prefixes, in the order given, since vector equality also compares
  // order.
  for (const std::string* channel : {&GameCoreConfig::ChannelHobrimIOS, &GameCoreConfig::ChannelHobrimIOSHW,
                                     &GameCoreConfig::ChannelRussiaIOS}) {
    EXPECT_EQ(update::CdnPrefixes(*channel, "https://a", "https://b"), two) << *channel;
  }
}

TEST(ServerAddress, TheTagsEntryNamesTheServiceAndTheObjects) {
  const char* file = R"({"line-a":{"catalogue":"https://s/v","cdn":"https://c/o","chat":"x"},
                         "line-b":{"catalogue":"https://s/w","cdn":"https://c/p/"}})";
  const auto a = update::FindServerAddress(file, "line-a");
  // Must be a fatal assertion, because the lines after it dereference the optional.
  ASSERT_TRUE(a.has_value());
  EXPECT_EQ(a->catalogue, "https://s/v");
  EXPECT_EQ(a->cdn, "https://c/o/");
  EXPECT_EQ(update::FindServerAddress(file, "line-b")->cdn, "https://c/p/");
  EXPECT_FALSE(update::FindServerAddress(file, "line-c").has_value());
  EXPECT_FALSE(update::FindServerAddress("{}", "").has_value());

  // The build's fixed objects address wins when it has one.
  EXPECT_EQ(update::ObjectsPrefix(*a, "https://cdn.example/tolva/objects"),
            "https://cdn.example/tolva/objects/");
  EXPECT_EQ(update::ObjectsPrefix(*a, ""), "https://c/o/");
}

// Each row breaks the file one level deeper: the text, the top-level type, the entry's type, then
// its members. Both catalogue and cdn are required.
TEST(ServerAddress, MalformedFilesAndEntriesAreErrors) {
  const std::vector<std::pair<const char*, const char*>> cases = {
      {"<html>", "server address file: not JSON"},
      {R"("line-a")", "server address file: not a JSON object but string"},
      {R"({"line-a":"https://s/v"})", "entry \"line-a\": string, not an object"},
      {R"({"line-a":{"cdn":"https://c/"}})", "entry \"line-a\": no member \"catalogue\""},
      {R"({"line-a":{"catalogue":"https://s/v"}})", "entry \"line-a\": no member \"cdn\""},
      {R"({"line-a":{"catalogue":7,"cdn":"x"}})", "\"catalogue\" is number, not text"},
  };
  for (const auto& [file, message] : cases) {
    try {
      update::FindServerAddress(file, "line-a");
      ADD_FAILURE() << file << ": no error";
    } catch (const update::UpdateError& error) {
      EXPECT_NE(std::string(error.what()).find(message), std::string::npos) << error.what();
    }
  }
  // An entry for another tag is not looked at.
  EXPECT_FALSE(update::FindServerAddress(R"({"line-b":3})", "line-a").has_value());
}

}  // namespace
