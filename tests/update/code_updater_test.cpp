/*
 * Runs the code update of a start in a simulated world, with scripted answers in place of the
 * network. Publish sets the answers, Build places the components, and Step or StepToHandOver moves
 * the frames on. The requests form a chain: the client tags give a tag, the address file gives
 * that tag's version service, the service names a catalogue digest, and the catalogue names the
 * digest of each code file. A digest is both the address of an object and the check of its
 * content. The hand-over shows as CodeUpdater::Instance() turning null.
 */
#include "update/code_updater.h"

#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <regex>

#include "boot/boot_scene.h"
#include "boot/boot_world.h"
#include "config/build_settings.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "luahost/lua_manager.h"
#include "net/http_client.h"
#include "storage/crypt.h"
#include "storage/file_system.h"
#include "support/fake_web_transport.h"

namespace {

namespace fs = std::filesystem;
using test_support::FakeAnswer;

constexpr const char* kPrimary = "https://cdn.test";
constexpr const char* kSecondary = "https://cdn2.test";
// Ends in a slash because the digest is appended directly; the paths below begin with one because
// they follow a bare host.
constexpr const char* kObjects = "https://cdn.test/tolva/objects/";
constexpr const char* kService = "https://svc.test/catalogue/version";
constexpr const char* kTags = "/config/client_tags/tolva-official.json";
constexpr const char* kAddresses = "/config/server_url.json";

engine::Bytes BytesOf(const std::string& text) {
  return engine::Bytes(text.begin(), text.end());
}
std::string TextOf(const engine::Bytes& bytes) {
  return std::string(bytes.begin(), bytes.end());
}

// What the CDN publishes for one code line: code files (as served: already scrambled) and their catalogue.
struct Line {
  std::vector<std::pair<std::string, std::string>> modules;  // name, served bytes; in catalogue order
  std::vector<std::string> extraLines;                       // catalogue lines of other paths

  // Taken over the bytes as served, because that is what the updater receives and checks. An
  // unknown module gives an empty string.
  std::string Digest(const std::string& name) const {
    for (const auto& [module, bytes] : modules) {
      if (module == name) return Crypt::CryptMD5Bytes(BytesOf(bytes));
    }
    return {};
  }
  // Writes one blank on each side of the equals sign, which the parser accepts. With an empty
  // prefix the same text serves as the packaged digest list, which names modules without scripts/.
  std::string Catalogue(const std::string& prefix = "scripts/") const {
    std::string text;
    for (const std::string& line : extraLines) text += line + "\n";
    for (const auto& [name, bytes] : modules)
      text += "[\"" + prefix + name + "\"] = \"" + Crypt::CryptMD5Bytes(BytesOf(bytes)) + "\"\n";
    return text;
  }
  // Covers the text with the default prefix, exactly as Publish serves it; any change to that text
  // changes the address under which the catalogue is asked for.
  std::string CatalogueDigest() const { return Crypt::CryptMD5Bytes(BytesOf(Catalogue())); }
};

Line ThreeModules() {
  return Line{{{"Application.init", "init v2"}, {"Game.Board", "board v2"}, {"Game.Rules", "rules v2"}}, {}};
}

class CodeUpdaterTest : public boot_test::BootWorld {
 protected:
  CodeUpdaterTest() : web(test_support::FakeWebTransport::Install(world)) {}

  // The boot scene as the runner builds it, on channel `channel` for the update (the view shows no
  // health advice, so the hand-over is all that the Lua host waits for).
  void Build(const std::string& channel = "taptap") {
    view = &boot::BuildBootCanvas(world, "google");
    engine::SceneObject& manager = world.CreateSceneObject("Lua Manager");
    updater = &manager.AddComponent<CodeUpdater>(CodeUpdater::CdnAddresses{kPrimary, kSecondary, kObjects},
                                                 channel);
    manager.AddComponent<LuaManager>();
    world.CreateSceneObject("Http Client").AddComponent<Zerun::Net::HttpClient>();
  }

  // Scripts the tags, addresses and version answers, and every object of the line.
  void Publish(const Line& line, std::int64_t id = 5) {
    // 13 is the version code of the package under test, so the tag under that key is taken
    // directly and below_latest plays no part.
    web.Answer(std::string(kPrimary) + kTags,
               {.body = R"({"13":"line-a","latest_version":13,"below_latest":"old"})"});
    // The cdn address here differs from kObjects on purpose of comparison: the expected requests
    // show objects coming from kObjects all the same.
    web.Answer(
        std::string(kPrimary) + kAddresses,
        {.body = nlohmann::json{{"line-a", {{"catalogue", kService}, {"cdn", "https://x.test/o"}}}}.dump()});
    // The id ends up in the CdnVersion setting, while the digest decides which catalogue object is
    // fetched next.
    web.Answer(kService, {.body = nlohmann::json{{"id", id}, {"catalogue", line.CatalogueDigest()}}.dump()});
    web.Answer(kObjects + line.CatalogueDigest(), {.body = line.Catalogue()});
    for (const auto& [name, bytes] : line.modules) web.Answer(kObjects + line.Digest(name), {.body = bytes});
  }

  // The packaged digest list, as a package holding these modules with these served bytes ships it.
  void Package(const Line& packaged) {
    const fs::path file = fs::path(engine::Application::PackagedAssetsPath()) / "a" /
                          (std::string(build_settings::storage::digestListName) + ".bundle");
    fs::create_directories(file.parent_path());
    // The same CryptBytes call serves both directions: the first-start test applies it to the
    // stored catalogue to get the plain text back.
    FileSystem::WriteAllBytes(file.string(), Crypt::CryptBytes(BytesOf(packaged.Catalogue(""))));
  }

  fs::path CodeFile(const std::string& module) const {
    // The file name is a hash of the module name, so a test can find a module's file only by
    // computing it the same way.
    return DataPath() / "s" / Crypt::CryptSHA256String(module);
  }
  std::string Setting(const std::string& key) const {
    return engine::StoredSettings::Instance().GetString(key);
  }
  // Steps until the hand-over (the updater is gone) or the frames run out; the frames it took. What the
  // updater held on its last frame stays in `seen`.
  int StepToHandOver(int maxFrames = 200) {
    // Running out of frames gives -1, which is what the tests of a halted start expect.
    for (int frame = 1; frame <= maxFrames; ++frame) {
      Step();
      // Asked for again after each step, since the step itself may have ended the updater.
      CodeUpdater* current = CodeUpdater::Instance();
      if (current == nullptr) return frame;
      seen.started = current->startedRequest();
      seen.finished = current->finishedRequest();
      seen.total = current->totalRequest();
      seen.queued.clear();
      // The names are copied out because the updater and its list can no longer be read once the
      // loop finds the instance gone.
      for (const auto& request : current->updateList()) seen.queued.push_back(request.fileName);
      seen.catalogueSize = current->catalogue().Size();
      seen.prefixIndex = current->urlPrefixIndex();
    }
    return -1;
  }
  struct Seen {
    int started = 0, finished = 0, total = 0;
    std::vector<std::string> queued;
    std::size_t catalogueSize = 0;
    // Stays -1 until a frame with a living updater has been recorded.
    int prefixIndex = -1;
  };
  // Not reset between calls: if the hand-over comes on the first frame of a call, the values of
  // the earlier call remain.
  Seen seen;
  std::vector<std::string> SentUrls() const {
    std::vector<std::string> urls;
    for (const auto& exchange : web.Sent()) urls.push_back(exchange.url);
    return urls;
  }
  bool WindowShown() const { return view->Refs().retryWindowGo->ActiveSelf(); }
  std::string Message() const { return view->Refs().errorInfoText->GetText(); }
  bool Press() { return view->Refs().retryConfirmButton->Press(); }

  test_support::FakeWebTransport& web;
  InitView* view = nullptr;
  // Valid only until the hand-over. A test that steps past it must go through
  // CodeUpdater::Instance() instead.
  CodeUpdater* updater = nullptr;
};

TEST_F(CodeUpdaterTest, AFirstStartDownloadsEveryFileOneAfterAnotherAndHandsOver) {
  const Line line = ThreeModules();
  Publish(line);
  Build();

  // Watch each frame: which code requests run at once, what is stored, the progress and the tips.
  std::vector<std::string> progress;
  std::vector<std::string> tips;
  int handOverFrame = -1;
  int lastStoredFrame = -1;
  // Steps by hand instead of with StepToHandOver, because the view and the running requests are
  // needed on each frame.
  for (int frame = 1; frame <= 100 && handOverFrame < 0; ++frame) {
    Step();
    const std::string shown = view->Refs().progressText->GetText();
    // Only changes are recorded, so the list does not depend on how many frames a text stays up.
    if (progress.empty() || progress.back() != shown) progress.push_back(shown);
    if (tips.empty() || tips.back() != view->TipStr()) tips.push_back(view->TipStr());
    ASSERT_LE(web.Running(), 1u) << "frame " << frame;
    // Game.Rules is last in the catalogue, so the appearance of its file marks the end of the
    // downloads.
    if (fs::exists(CodeFile("Game.Rules")) && lastStoredFrame < 0) lastStoredFrame = frame;
    if (CodeUpdater::Instance() == nullptr) handOverFrame = frame;
  }
  ASSERT_GT(handOverFrame, 0);
  EXPECT_EQ(handOverFrame, lastStoredFrame + 1) << "the hand-over comes on the frame after the last file";

  const std::string digest = line.CatalogueDigest();
  const std::vector<std::string> expected{std::string(kPrimary) + kTags,
                                          std::string(kPrimary) + kAddresses,
                                          kService,
                                          kObjects + digest,
                                          kObjects + line.Digest("Application.init"),
                                          kObjects + line.Digest("Game.Board"),
                                          kObjects + line.Digest("Game.Rules")};
  EXPECT_EQ(SentUrls(), expected);
  for (const auto& [name, bytes] : line.modules) {
    // Code files reach the disk exactly as served, without a further transformation.
    EXPECT_EQ(TextOf(FileSystem::ReadAllBytes(CodeFile(name).string())), bytes) << name;
    // The digest is kept in the settings under the bare module name; together with the file it
    // lets the next start count the module as current.
    EXPECT_EQ(Setting(name), line.Digest(name)) << name;
  }
  EXPECT_EQ(Setting("catalogue"), digest);
  EXPECT_EQ(Setting("CdnVersion"), "5");
  // The package's own version is recorded, so that a later start can tell that another package has
  // been installed.
  EXPECT_EQ(Setting("HostCodeVersion"), "1.1.2");
  const engine::Bytes stored = FileSystem::ReadAllBytes(CodeUpdater::catalogueFilePath);
  // Unlike the code files, the catalogue is not stored as served, so it has to go through
  // CryptBytes before the comparison.
  EXPECT_EQ(TextOf(Crypt::CryptBytes(stored)), line.Catalogue());
  EXPECT_EQ(GameCoreConfig::tag, "line-a");
  EXPECT_NE(GameCoreConfig::UrlJson.find("\"catalogue\""), std::string::npos);

  // The percentage is cut off, not rounded: two of three files are 66.67 percent and show as 66%.
  // The empty text is the state before the first file.
  EXPECT_EQ(progress, (std::vector<std::string>{"", "33%", "66%", "100%"}));
  EXPECT_EQ(tips,
            (std::vector<std::string>{"", "Dezer Idodiza taking off", "Cleaning up deck",
                                      "Brewing alchemy potions", "Fire elementals powering up the airship"}));
  // The test leaves open how far the view has got on this frame: the preload may still be due, or
  // Lua may already have started.
  EXPECT_TRUE(view->NeedEnterPreload() || view->LuaStarted());
}

TEST_F(CodeUpdaterTest, TheLogTellsEveryStepInOrder) {
  // A single module keeps the expected log down to one pair of download lines.
  const Line line{{{"Application.init", "init v2"}}, {}};
  Publish(line);
  Build();
  ASSERT_GT(StepToHandOver(), 0);
  std::vector<std::string> lines;
  for (const auto& entry : log.Lines()) {
    // The bootprobe lines end in a number that varies between runs, which is replaced by N. The
    // name is matched lazily so that all trailing digits go: BeforeCodeUpdater123 becomes
    // BeforeCodeUpdaterN, where a greedy match would leave 12 in place.
    if (entry.text.starts_with("[CodeUpdater] ") || entry.text.starts_with("[bootprobe] "))
      lines.push_back(std::regex_replace(entry.text, std::regex(R"(^(\[bootprobe\] \w+?)\d+$)"), "$1N"));
  }
  const std::string c = "[CodeUpdater] ";
  const std::string object = kObjects + line.Digest("Application.init");
  const std::string tags = std::string(kPrimary) + kTags;
  const std::string addresses = std::string(kPrimary) + kAddresses;
  // On a first start no package version is stored, hence nothing after 版本=. HasLocalMd5 is False
  // because the test sets up no packaged digest list.
  const std::vector<std::string> expected{
      "[bootprobe] BeforeCodeUpdaterN",
      c + "ActiveDownload",
      c + "Check Script Download Folder",
      c + "Check Manifest Download Folder",
      c + "版本= 包体=1.1.2",
      c + "Start Init Tag " + tags,
      c + "Tag Respond " + tags,
      c + "Tag Accepted " + tags,
      c + R"(Download Success: Tag - {"13":"line-a","latest_version":13,"below_latest":"old"})",
      c + "BUNDLE_VERSION_CODE = 13",
      c + "tag = line-a",
      c + "Start Init Url " + addresses,
      c + "Download Success: Url",
      c + "json " + GameCoreConfig::UrlJson,
      c + "tag line-a",
      c + R"(urls {"catalogue":"https://svc.test/catalogue/version","cdn":"https://x.test/o"})",
      c + "Start Download Catalogue SHA1, url = " + kService,
      c + "ReqCtxJsonData.DeviceId: 0123abcd",
      c + "ReqCtxJsonData.UserId: 0",
      c + "send req",
      c + "resp.rcode: 0",
      c + "resp.statusCode: 200",
      c + "code 200",
      c + "json " + nlohmann::json{{"id", 5}, {"catalogue", line.CatalogueDigest()}}.dump(),
      c + "Download Start: Catalogue: " + kObjects + line.CatalogueDigest(),
      c + "Download rcode: 0",
      c + "Download Success: Catalogue",
      c + "HasLocalMd5=False",
      c + "Download Start: Application.init " + object,
      c + "Download Success: Application.init",
      c + "Download Code Finish",
      "[bootprobe] AfterCodeUpdaterN",
  };
  EXPECT_EQ(lines, expected);
}

TEST_F(CodeUpdaterTest, ASecondStartDownloadsNothingAndHandsOverOnTheNextFrame) {
  const Line line = ThreeModules();
  Publish(line);
  Build();
  ASSERT_GT(StepToHandOver(), 0);
  // Counted to show at the end that the first start did need more requests than the three of the
  // second.
  const std::size_t firstStart = web.Sent().size();

  // The next start, in a new world over the same data.
  engine::World next;
  auto& nextWeb = test_support::FakeWebTransport::Install(next);
  nextWeb.Answer(std::string(kPrimary) + kTags, {.body = R"({"13":"line-a","latest_version":13})"});
  nextWeb.Answer(std::string(kPrimary) + kAddresses,
                 {.body = nlohmann::json{{"line-a", {{"catalogue", kService}, {"cdn", "x"}}}}.dump()});
  // The service names the digest that is already stored. No answer is set for the catalogue or a
  // code object, since neither may be asked for.
  nextWeb.Answer(kService, {.body = nlohmann::json{{"id", 5}, {"catalogue", line.CatalogueDigest()}}.dump()});
  InitView& nextView = boot::BuildBootCanvas(next, "google");
  engine::SceneObject& manager = next.CreateSceneObject("Lua Manager");
  CodeUpdater& second =
      manager.AddComponent<CodeUpdater>(CodeUpdater::CdnAddresses{kPrimary, kSecondary, kObjects});
  next.CreateSceneObject("Http Client").AddComponent<Zerun::Net::HttpClient>();
  int sequenceDone = -1;
  int handOver = -1;
  int queued = -1;
  for (int frame = 1; frame <= 100 && handOver < 0; ++frame) {
    next.Step(1.0f / 64);
    // The instance is compared first, so that second is not read once the updater is gone.
    if (sequenceDone < 0 && CodeUpdater::Instance() == &second && second.codeDownloading()) {
      sequenceDone = frame;
      queued = second.totalRequest();
    }
    if (CodeUpdater::Instance() == nullptr) handOver = frame;
  }
  EXPECT_EQ(handOver, sequenceDone + 1);
  EXPECT_EQ(nextWeb.Sent().size(), 3u) << "tags, addresses and the version service only";
  EXPECT_EQ(queued, 0);
  EXPECT_FALSE(nextView.Refs().loadingMask->ActiveSelf()) << "the progress bar is never shown";
  // With nothing queued the total is 0, and the text must still read as complete.
  EXPECT_EQ(nextView.Refs().progressText->GetText(), "100%");
  EXPECT_TRUE(log.Contains("[CodeUpdater] Cached catalogue is the latest version."));
  EXPECT_GT(firstStart, 3u);
}

TEST_F(CodeUpdaterTest, AFailedDownloadWaitsForThePlayerAndTheRetryGoesOnWhereItStopped) {
  const Line line = ThreeModules();
  Publish(line);
  // Requests count from 0: tags, addresses, version, catalogue and Application.init take 0 to 4,
  // so 5 is Game.Board.
  web.AnswerRequest(5, {.status = 500, .body = "busy"});  // the second code file
  Build();
  // Within 60 frames nothing goes on by itself; the start waits for the button.
  EXPECT_EQ(StepToHandOver(60), -1);
  EXPECT_TRUE(WindowShown());
  EXPECT_EQ(Message(), "Connection Failed. Please check your network.");
  // Application.init is started and finished, Game.Board only started: a failed request does not
  // count as finished.
  EXPECT_EQ(seen.started, 2);
  EXPECT_EQ(seen.finished, 1);
  EXPECT_FALSE(fs::exists(CodeFile("Game.Board")));

  ASSERT_TRUE(Press());
  ASSERT_GT(StepToHandOver(), 0);
  const std::vector<std::string> urls = SentUrls();
  // Seven requests make up an undisturbed start with three modules; the eighth is the repeat of
  // Game.Board.
  ASSERT_EQ(urls.size(), 8u);
  EXPECT_EQ(urls[5], urls[6]) << "the same file again";
  EXPECT_EQ(std::count(urls.begin(), urls.end(), kObjects + line.Digest("Application.init")), 1);
  EXPECT_EQ(seen.finished, 3) << "every file but the last counted on the frame before the hand-over";
  EXPECT_EQ(seen.total, 3);
}

TEST_F(CodeUpdaterTest, AFileThatIsNotTheObjectAskedForIsRefusedAndNothingIsStored) {
  const Line line = ThreeModules();
  // Damaged the first time, as published after that.
  web.Answer(kObjects + line.Digest("Game.Board"), {.body = "board v2 but damaged"});
  // Must come after the damaged answer, because two answers for one address are used in the order
  // in which they were set.
  Publish(line);
  Build();
  EXPECT_EQ(StepToHandOver(60), -1);
  EXPECT_TRUE(WindowShown());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error,
                           "[CodeUpdater] Download Refused: Game.Board: the content digest is " +
                               Crypt::CryptMD5Bytes(BytesOf("board v2 but damaged")) + ", not " +
                               line.Digest("Game.Board")));
  EXPECT_FALSE(fs::exists(CodeFile("Game.Board")));
  // A module counts as current by its digest and its file together, so a refused download may
  // leave neither behind.
  EXPECT_FALSE(engine::StoredSettings::Instance().HasKey("Game.Board"));
  EXPECT_EQ(seen.finished, 1);

  ASSERT_TRUE(Press());
  ASSERT_GT(StepToHandOver(), 0);
  EXPECT_EQ(TextOf(FileSystem::ReadAllBytes(CodeFile("Game.Board").string())), "board v2");
}

TEST_F(CodeUpdaterTest, ACatalogueThatIsNotTheOneNamedIsRefusedAndNothingIsStored) {
  const Line line = ThreeModules();
  // The added line is a well-formed entry and would parse. What gives the text away is that its
  // digest no longer equals the one in its address.
  web.Answer(kObjects + line.CatalogueDigest(),
             {.body = line.Catalogue() + "[\"scripts/Evil\"] = \"00/00\"\n"});
  Publish(line);
  Build();
  EXPECT_EQ(StepToHandOver(60), -1);
  EXPECT_TRUE(WindowShown());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "[CodeUpdater] Download Refused: Catalogue: "));
  // Neither the file nor the setting may appear, or a later start could take the refused text for
  // the current catalogue.
  EXPECT_FALSE(fs::exists(CodeUpdater::catalogueFilePath));
  EXPECT_FALSE(engine::StoredSettings::Instance().HasKey("catalogue"));
  ASSERT_TRUE(Press());
  ASSERT_GT(StepToHandOver(), 0);
  // Three files, so the added entry never reached the queue of the retried start.
  EXPECT_EQ(seen.total, 3);
}

TEST_F(CodeUpdaterTest, TheClientTagsFileDecidesTheTag) {
  struct Case {
    const char* tags;
    const char* tag;  // null: the start ends with "Pull Tag Error"
  };
  // The package's version code is 13. A key of that number wins whatever latest_version says.
  // Without it, below_latest applies when latest_version is at least 13, as in the second case;
  // with 12 the package is newer than the latest and no tag is found. An empty tag counts as none.
  for (const Case& c : {Case{R"({"latest_version":20,"13":"own"})", "own"},
                        Case{R"({"latest_version":13,"below_latest":"below"})", "below"},
                        Case{R"({"latest_version":12,"below_latest":"below"})", nullptr},
                        Case{R"({"latest_version":13,"13":""})", nullptr}}) {
    engine::World fresh;
    auto& cdn = test_support::FakeWebTransport::Install(fresh);
    cdn.Answer(std::string(kPrimary) + kTags, {.body = c.tags});
    // The address file gets a 404 too, so a case with an accepted tag comes to a halt after its
    // second request.
    cdn.Otherwise({.status = 404});
    InitView& shown = boot::BuildBootCanvas(fresh, "google");
    fresh.CreateSceneObject("Lua Manager")
        .AddComponent<CodeUpdater>(CodeUpdater::CdnAddresses{kPrimary, kSecondary, kObjects});
    fresh.CreateSceneObject("Http Client").AddComponent<Zerun::Net::HttpClient>();
    // The tag is static and outlives each world; a value left from the case before could otherwise
    // pass for the result of this one.
    GameCoreConfig::tag.clear();
    for (int i = 0; i < 20; ++i) fresh.Step(1.0f / 64);
    if (c.tag != nullptr) {
      EXPECT_EQ(GameCoreConfig::tag, c.tag) << c.tags;
      ASSERT_GE(cdn.Sent().size(), 2u) << c.tags;
      // The address file is asked for only after a tag was accepted, so the second request
      // confirms the choice.
      EXPECT_EQ(cdn.Sent()[1].url, std::string(kPrimary) + kAddresses) << c.tags;
    } else {
      EXPECT_EQ(shown.Refs().errorInfoText->GetText(), "Pull Tag Error") << c.tags;
      EXPECT_EQ(shown.Refs().errorTitleText->GetText(), "Error") << c.tags;
      // Without the confirm button the window offers no retry: the same tags file would give the
      // same result.
      EXPECT_FALSE(shown.Refs().retryConfirmButton->GetSceneObject().ActiveSelf()) << c.tags;
      EXPECT_EQ(cdn.Sent().size(), 1u) << c.tags;
    }
  }
}

TEST_F(CodeUpdaterTest, DataNotOfTheAgreedFormEndsTheSequenceWithoutAWindow) {
  web.Answer(std::string(kPrimary) + kTags, {.body = "<html>not json</html>"});
  Build();
  Step(30);
  // A tags file that parses but yields no tag opens a window with Pull Tag Error; one that is not
  // JSON leaves only an error in the log.
  EXPECT_FALSE(WindowShown());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "client tags file"));
  EXPECT_EQ(web.Sent().size(), 1u);
  EXPECT_NE(CodeUpdater::Instance(), nullptr) << "the start stays where it was";
}

TEST_F(CodeUpdaterTest, AFastFailingPrefixOpensTheRetryWindowAndTheRetryAsksBothAgain) {
  const Line line = ThreeModules();
  Publish(line);
  const std::string primary = std::string(kPrimary) + kTags;
  const std::string secondary = std::string(kSecondary) + kTags;
  // Request 0 goes to the primary and fails at once, while request 1, to the secondary, takes four
  // frames. The retry sends 2 and 3: the primary is held back two frames, so the secondary, served
  // by its address, answers first this time.
  web.AnswerRequest(0, FakeAnswer::Failure("Could not connect"));
  web.AnswerRequest(1, {.body = R"({"13":"line-a","latest_version":13})", .delayFrames = 4});
  web.Answer(secondary, {.body = R"({"13":"line-a","latest_version":13})"});
  web.Answer(std::string(kSecondary) + kAddresses,
             {.body = nlohmann::json{{"line-a", {{"catalogue", kService}, {"cdn", "x"}}}}.dump()});
  web.AnswerRequest(2, {.body = R"({"13":"line-a","latest_version":13})", .delayFrames = 2});
  // On this channel the updater asks both prefixes at the same time; on the default channel the
  // expected requests name the primary alone.
  Build("applehobrimios");
  // Twelve frames leave room for the answer delayed by four, so the check below really sees it
  // arrive and be ignored.
  Step(12);
  EXPECT_TRUE(WindowShown()) << "the first answer decides, though it failed";
  EXPECT_EQ(web.Sent().size(), 2u) << "the late answer of the first attempt is ignored";
  EXPECT_TRUE(log.Contains("[CodeUpdater] Tag Respond " + secondary));

  ASSERT_TRUE(Press());
  ASSERT_GT(StepToHandOver(), 0);
  const std::vector<std::string> urls = SentUrls();
  ASSERT_GE(urls.size(), 5u);
  EXPECT_EQ(urls[2], primary);
  EXPECT_EQ(urls[3], secondary);
  EXPECT_EQ(urls[4], std::string(kSecondary) + kAddresses) << "the prefix that answered first";
  // Prefixes count from 0, so 1 is the secondary. The address file was fetched from it as well.
  EXPECT_EQ(seen.prefixIndex, 1);
}

TEST_F(CodeUpdaterTest, TheVersionServiceAnswers) {
  using Json = nlohmann::json;
  const Line line = ThreeModules();
  const Json refusal = {{"action", "notice"}, {"data_en", {{"title", "Closed"}, {"msg", "Come back later"}}}};
  // Carries a usable id and catalogue digest beside the nonzero rcode, to show that the rcode
  // decides and no catalogue is fetched in spite of them.
  Json rcode1 = refusal;
  rcode1["rcode"] = 1;
  rcode1["id"] = 5;
  rcode1["catalogue"] = line.CatalogueDigest();
  struct Case {
    const char* what;
    FakeAnswer answer;
    bool retry;
    const char* message;  // of a shutdown window
  };
  // An answer that carries a notice closes the start with its message, whether it comes with rcode
  // 1 or status 202. A server error or a lost connection can be retried, even when the body is not
  // JSON.
  const std::vector<Case> cases{
      {"rcode 1 with a catalogue", {.body = rcode1.dump()}, false, "Come back later"},
      {"202", {.status = 202, .body = refusal.dump()}, false, "Come back later"},
      {"500", {.status = 500, .body = "<html>busy</html>"}, true, nullptr},
      {"no answer", FakeAnswer::Failure("Connection reset"), true, nullptr},
  };
  for (const Case& c : cases) {
    engine::World fresh;
    auto& cdn = test_support::FakeWebTransport::Install(fresh);
    cdn.Answer(std::string(kPrimary) + kTags, {.body = R"({"13":"line-a","latest_version":13})"});
    cdn.Answer(std::string(kPrimary) + kAddresses,
               {.body = Json{{"line-a", {{"catalogue", kService}, {"cdn", "x"}}}}.dump()});
    cdn.Answer(kService, c.answer);
    InitView& shown = boot::BuildBootCanvas(fresh, "google");
    fresh.CreateSceneObject("Lua Manager")
        .AddComponent<CodeUpdater>(CodeUpdater::CdnAddresses{kPrimary, kSecondary, kObjects});
    fresh.CreateSceneObject("Http Client").AddComponent<Zerun::Net::HttpClient>();
    for (int i = 0; i < 30; ++i) fresh.Step(1.0f / 64);
    EXPECT_TRUE(shown.Refs().retryWindowGo->ActiveSelf()) << c.what;
    EXPECT_EQ(shown.NoticeShown(), c.retry ? InitView::Notice::Retry : InitView::Notice::Shutdown) << c.what;
    // The message is null in the retry cases, so it may be compared only for the shutdown ones.
    if (!c.retry) {
      EXPECT_EQ(shown.Refs().errorInfoText->GetText(), c.message) << c.what;
    }
    EXPECT_EQ(cdn.Sent().size(), 3u) << c.what << ": no catalogue download";
  }
}

TEST_F(CodeUpdaterTest, TheVersionRequestCarriesThePackageAndTheStoredUser) {
  // Stored as an integer but sent as the string "4321". With no stored user the request context
  // shows 0, as in the log test.
  engine::StoredSettings::Instance().SetInt("CurrentUserId", 4321);
  Publish(ThreeModules());
  Build();
  Step(20);
  // Guards the index below: the version request is the third, after tags and addresses.
  ASSERT_GE(web.Sent().size(), 3u);
  const engine::WebExchange& request = web.Sent()[2];
  EXPECT_EQ(request.method, "POST");
  EXPECT_EQ(request.url, kService);
  const engine::WebHeaders headers{{"Zerun-Package-Channel", "taptap"},
                                   {"Zerun-Package-Version", "13"},
                                   {"content-type", "application/json"}};
  EXPECT_EQ(request.requestHeaders, headers);
  ASSERT_TRUE(request.uploadBody);
  // Compared as text, which also fixes the order of the fields and the absence of white space.
  EXPECT_EQ(TextOf(*request.uploadBody),
            R"({"open_version":"1.1.2","device_id":"0123abcd","user_id":"4321"})");
}

TEST_F(CodeUpdaterTest, TheStoredCatalogueIsUsedWhenCurrentAndFetchedAgainWhenItsFileIsGone) {
  const Line line = ThreeModules();
  Publish(line);
  Build();
  ASSERT_GT(StepToHandOver(), 0);
  // The order of the rounds matters: the first uses the file left by the start above, the second
  // deletes it and has to fetch it again.
  for (bool removeFile : {false, true}) {
    if (removeFile) fs::remove(CodeUpdater::catalogueFilePath);
    engine::World next;
    auto& cdn = test_support::FakeWebTransport::Install(next);
    cdn.Answer(std::string(kPrimary) + kTags, {.body = R"({"13":"line-a","latest_version":13})"});
    cdn.Answer(std::string(kPrimary) + kAddresses,
               {.body = nlohmann::json{{"line-a", {{"catalogue", kService}, {"cdn", "x"}}}}.dump()});
    // A new id with an unchanged digest: CdnVersion must move from 5 to 6 although no new
    // catalogue is needed.
    cdn.Answer(kService, {.body = nlohmann::json{{"id", 6}, {"catalogue", line.CatalogueDigest()}}.dump()});
    cdn.Answer(kObjects + line.CatalogueDigest(), {.body = line.Catalogue()});
    boot::BuildBootCanvas(next, "google");
    next.CreateSceneObject("Lua Manager")
        .AddComponent<CodeUpdater>(CodeUpdater::CdnAddresses{kPrimary, kSecondary, kObjects});
    next.CreateSceneObject("Http Client").AddComponent<Zerun::Net::HttpClient>();
    for (int i = 0; i < 40 && CodeUpdater::Instance() != nullptr; ++i) next.Step(1.0f / 64);
    EXPECT_EQ(CodeUpdater::Instance(), nullptr) << removeFile;
    // Tags, addresses and version make three; the fourth is the catalogue itself. The code files
    // are still current and add none.
    EXPECT_EQ(cdn.Sent().size(), removeFile ? 4u : 3u) << removeFile;
    EXPECT_TRUE(fs::exists(CodeUpdater::catalogueFilePath));
    EXPECT_EQ(Setting("CdnVersion"), "6");
  }
}

TEST_F(CodeUpdaterTest, TheComparisonKeepsPackagedCodeAndDownloadsWhatDiffers) {
  // Packaged: A and B as served; the catalogue: A unchanged, B and C changed, D new, and a non-code
  // entry. The device holds a stale download of A, a current one of B whose file is gone, and C current.
  const Line packaged{{{"A", "a1"}, {"B", "b1"}, {"C", "c1"}}, {}};
  const Line line{{{"A", "a1"}, {"B", "b2"}, {"C", "c2"}, {"D", "d1"}}, {R"(["config/version"] = "12/34")"}};
  Package(packaged);
  Publish(line);
  engine::StoredSettings& settings = engine::StoredSettings::Instance();
  // Equal to the package's version, so the start keeps the download folder. Any other value would
  // empty it and remove the files set up below.
  settings.SetString("HostCodeVersion", "1.1.2");
  fs::create_directories(CodeFile("A").parent_path());
  FileSystem::WriteAllBytes(CodeFile("A").string(), BytesOf("old a"));
  settings.SetString("B", line.Digest("B"));
  settings.SetString("C", line.Digest("C"));
  FileSystem::WriteAllBytes(CodeFile("C").string(), BytesOf("c2"));
  Build();
  ASSERT_GT(StepToHandOver(), 0);

  EXPECT_FALSE(fs::exists(CodeFile("A"))) << "A loads from the core archive again";
  EXPECT_TRUE(log.Contains("[CodeUpdater] 覆盖安装，删除 persistent 下的旧文件: A"));
  EXPECT_TRUE(log.Contains("[CodeUpdater] HasLocalMd5=True"));
  // B is packaged as b1 but wanted as b2, and its stored digest has no file to go with it; D is
  // neither packaged nor stored. C is packaged in an old form too, but its download is current.
  EXPECT_EQ(seen.queued, (std::vector<std::string>{"B", "D"}));
  // Four modules and config/version, which stays in the catalogue but is never queued as code.
  EXPECT_EQ(seen.catalogueSize, 5u);
}

TEST_F(CodeUpdaterTest, ANewPackageStartsWithAnEmptiedDownloadFolder) {
  // Differs from the package's 1.1.2, which is what makes the start empty the folder.
  engine::StoredSettings::Instance().SetString("HostCodeVersion", "1.0.9");
  fs::create_directories(CodeFile("Old").parent_path());
  FileSystem::WriteAllBytes(CodeFile("Old").string(), BytesOf("old"));
  Publish(ThreeModules());
  Build();
  ASSERT_GT(StepToHandOver(), 0);
  // Old has no catalogue entry, so the comparison of modules would not have removed it; only
  // emptying the folder does.
  EXPECT_FALSE(fs::exists(CodeFile("Old")));
  EXPECT_TRUE(log.Contains("[CodeUpdater] 版本=1.0.9 包体=1.1.2"));
  EXPECT_EQ(Setting("HostCodeVersion"), "1.1.2");
}

TEST_F(CodeUpdaterTest, AThousandModulesCompareInTheCatalogueOrder) {
  // Every fourth module is packaged as it is, every fourth other one is downloaded and current; the rest
  // differ. The queue holds exactly those, in catalogue order.
  Line packaged;
  Line line;
  std::vector<std::string> expected;
  engine::StoredSettings& settings = engine::StoredSettings::Instance();
  settings.SetString("HostCodeVersion", "1.1.2");
  // Any module name would do, since only the folder is wanted.
  fs::create_directories(CodeFile("x").parent_path());
  for (int i = 0; i < 1000; ++i) {
    // 7919 and 1000 share no factor, so each number from 0 to 999 comes up once, in mixed order:
    // 0, 919, 838 and so on. A queue sorted by name would therefore not pass for one in catalogue
    // order.
    const std::string name = "Game.M" + std::to_string(i * 7919 % 1000);
    const std::string bytes = "return " + std::to_string(i);
    line.modules.emplace_back(name, bytes);
    if (i % 4 == 0) {
      packaged.modules.emplace_back(name, bytes);
    } else if (i % 4 == 1) {
      settings.SetString(name, Crypt::CryptMD5Bytes(BytesOf(bytes)));
      FileSystem::WriteAllBytes(CodeFile(name).string(), BytesOf(bytes));
    } else {
      // The packaged digest is that of other bytes, so the module differs. This covers remainders
      // 2 and 3, which makes 500 expected names.
      packaged.modules.emplace_back(name, "older");
      expected.push_back(name);
    }
  }
  Package(packaged);
  Publish(line);
  Build();
  // Stops as soon as the downloads begin, so the 500 files need not be fetched to check the queue.
  for (int i = 0; i < 30 && !updater->codeDownloading(); ++i) Step();
  ASSERT_TRUE(updater->codeDownloading());
  std::vector<std::string> queued;
  for (const auto& request : updater->updateList()) queued.push_back(request.fileName);
  EXPECT_EQ(queued, expected);
  EXPECT_TRUE(view->Refs().loadingMask->ActiveSelf()) << "the progress bar shows while files download";
}

TEST_F(CodeUpdaterTest, NoEntryForTheTagEndsTheStartWithPullUrlError) {
  web.Answer(std::string(kPrimary) + kTags, {.body = R"({"13":"line-a","latest_version":13})"});
  // The tag is line-a, but the file knows only line-b, so no version service can be found.
  web.Answer(std::string(kPrimary) + kAddresses, {.body = R"({"line-b":{"catalogue":"x","cdn":"y"}})"});
  Build();
  Step(30);
  EXPECT_EQ(Message(), "Pull Url Error");
  // A shutdown, not a retry: the file was received and read, and only the entry is absent.
  EXPECT_EQ(view->NoticeShown(), InitView::Notice::Shutdown);
  EXPECT_EQ(web.Sent().size(), 2u);
}

}  // namespace
