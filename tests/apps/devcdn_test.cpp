/*
 * Runs the server binary as a child process over a small tree published into a temporary folder,
 * asks it for files and version answers through an HTTP client, and reads its log from the child's
 * standard error. The fixture's constructor writes the tree, but nothing is served until a test
 * calls Start, which sets server, port and client together. A later Start in the same test
 * replaces all three, so URLs must be built from the current port. Log checks come after Stop or
 * Wait, when the child has ended and its log can no longer grow.
 */
#include <gtest/gtest.h>
#include <httplib.h>
#include <signal.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "publish/publisher.h"
#include "storage/crypt.h"
#include "support/background_process.h"
#include "support/temp_dir.h"
#include "update/version_service.h"

namespace fs = std::filesystem;

namespace {

using test_support::BackgroundProcess;

// The accepted form: compact JSON, members in this order, and user_id as a string. The rejected
// bodies further down each depart from it in one of these points.
const char* kGoodBody = R"({"open_version":"1.1.2","device_id":"0123abcd","user_id":"0"})";

// A published tree of two modules, and zerun-devcdn serving it on a free port.
class DevCdn : public ::testing::Test {
 protected:
  // dir and root are initialised before this body runs, so the sources can be written at once. A
  // module's name comes from its path below src: Application/init.lua becomes Application.init,
  // the key the tests look up in modules.
  DevCdn() {
    for (const auto& [file, text] :
         {std::pair{"Application/init.lua", "return 1"}, {"Game/rules.lua", "return 2"}}) {
      // An ofstream does not create folders, so Application and Game must exist before the files
      // are opened.
      fs::create_directories((dir.Path() / "src" / file).parent_path());
      // The unnamed stream closes at the end of the statement, so the text is on disk before
      // CollectModules reads it.
      std::ofstream(dir.Path() / "src" / file) << text;
    }
    modules = publish::CollectModules(dir.Path() / "src");
    tree = publish::WriteCdnTree(modules, root);
  }

  // Starts the server with these options; false when it did not print its port.
  bool Start(std::vector<std::string> options = {}) {
    // Port 0 lets the system pick a free port, so tests running side by side do not collide. The
    // number picked is what the server prints as its first line.
    std::vector<std::string> argv{ZERUN_DEVCDN_BINARY, root.string(), "--port", "0"};
    argv.insert(argv.end(), options.begin(), options.end());
    // The new process is started before the one held here is destroyed. With port 0 the two do not
    // compete for a port.
    server = std::make_unique<BackgroundProcess>(argv);
    const std::optional<std::string> line = server->ReadLine();
    // server stays set on this path, so a caller that expects a failure can still ask it for its
    // exit status and error text. client and port keep their earlier values and must not be used.
    if (!line) return false;
    port = std::stoi(*line);
    client = std::make_unique<httplib::Client>("127.0.0.1", port);
    return port > 0;
  }

  // The URL path of an object, taken from where the tree was really written: with the objects
  // folder at tolva/objects below root, digest ab/cd gives /tolva/objects/ab/cd. generic_string
  // keeps forward slashes on every platform, as a URL needs.
  std::string Object(const std::string& digest) {
    std::string path = "/";
    path.append(fs::relative(tree.objects, root).generic_string()).append("/").append(digest);
    return path;
  }

  // Posts to the one path the version service answers on. Callers vary the headers, body or
  // content type to reach the separate refusals.
  httplib::Result Version(const httplib::Headers& headers, const std::string& body,
                          const std::string& contentType = "application/json") {
    return client->Post("/catalogue/version", headers, body, contentType);
  }

  // Both headers are required, and the version must be a number; dropping either one or sending
  // v13 gets a 400.
  static httplib::Headers PackageHeaders() {
    return {{"Zerun-Package-Channel", "taptap"}, {"Zerun-Package-Version", "13"}};
  }

  // dir comes first because root is built from it. Members are destroyed in reverse order, so the
  // server process is gone before its folder is removed.
  test_support::TempDir dir;
  fs::path root = dir.Path() / "cdn";
  publish::ModuleSet modules;
  publish::CdnTree tree;
  std::unique_ptr<BackgroundProcess> server;
  std::unique_ptr<httplib::Client> client;
  int port = 0;
};

// Follows the way to a module: tags, then addresses, then an object by digest, and after that the
// requests that must fail.
TEST_F(DevCdn, ServesTheTreeAndPointsTheServerAddressesHere) {
  ASSERT_TRUE(Start());
  auto tags = client->Get("/config/client_tags/tolva-official.json");
  ASSERT_TRUE(tags);
  EXPECT_EQ(tags->status, 200);
  EXPECT_EQ(nlohmann::json::parse(tags->body)["latest_version"], 13);

  auto addresses = client->Get("/config/server_url.json");
  ASSERT_TRUE(addresses);
  const auto entry = nlohmann::json::parse(addresses->body)["1.1.2"];
  // The port is known only once the server runs, so the addresses file has to be answered with
  // this origin filled in. The expected values are built from the same port.
  const std::string origin = "http://127.0.0.1:" + std::to_string(port);
  EXPECT_EQ(entry["catalogue"], origin + "/catalogue/version");
  EXPECT_EQ(entry["cdn"], origin + "/tolva/objects/");

  const publish::Module& init = modules.at("Application.init");
  auto object = client->Get(Object(init.digest));
  ASSERT_TRUE(object);
  EXPECT_EQ(object->status, 200);
  // The object holds the scrambled bytes, not the Lua source; digest is taken over these bytes
  // too.
  EXPECT_EQ(engine::Bytes(object->body.begin(), object->body.end()), init.scrambled);

  // An unknown path, a folder, and two ways of climbing out with dots, plain and percent-encoded.
  // The third would resolve to catalogue.txt, which the tree does hold, so a 404 shows that dots
  // are refused and not resolved.
  for (const char* path : {"/nothing/here", "/config", "/config/../catalogue.txt", "/%2e%2e/etc/passwd"}) {
    auto missing = client->Get(path);
    ASSERT_TRUE(missing) << path;
    EXPECT_EQ(missing->status, 404) << path;
  }
  // The path exists and a GET of it succeeds, so the 405 is about the method alone.
  auto put = client->Put("/catalogue.txt", "x", "text/plain");
  ASSERT_TRUE(put);
  EXPECT_EQ(put->status, 405);

  EXPECT_EQ(server->Stop(SIGTERM), 0);
  const std::string log = server->Err();
  // The newline in each pattern pins the end of the log line: nothing may follow the status of an
  // ordinary answer.
  EXPECT_NE(log.find("GET /config/client_tags/tolva-official.json 200\n"), std::string::npos) << log;
  EXPECT_NE(log.find("GET " + Object(init.digest) + " 200\n"), std::string::npos) << log;
  EXPECT_NE(log.find("GET /nothing/here 404\n"), std::string::npos) << log;
  EXPECT_NE(log.find("PUT /catalogue.txt 405\n"), std::string::npos) << log;
}

TEST_F(DevCdn, TheVersionServiceNamesTheCurrentCatalogue) {
  ASSERT_TRUE(Start({"--catalogue-id", "7"}));
  auto answer = Version(PackageHeaders(), kGoodBody);
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 200) << answer->body;
  // Read with the update code's own function and not as raw JSON, so a change of format on either
  // side shows here.
  const update::VersionAnswer read = update::ReadVersionAnswer(answer->status, answer->body);
  EXPECT_EQ(read.kind, update::VersionAnswer::Kind::Catalogue);
  // The id is the one given on the command line, while the digest below comes from the published
  // tree.
  EXPECT_EQ(read.id, 7);
  EXPECT_EQ(read.catalogue, tree.catalogueDigest);

  // The media type is compared without regard to case, and a charset parameter after it is
  // accepted.
  auto charset = Version(PackageHeaders(), kGoodBody, "Application/JSON; charset=utf-8");
  ASSERT_TRUE(charset);
  EXPECT_EQ(charset->status, 200) << charset->body;

  auto elsewhere = client->Post("/version", PackageHeaders(), kGoodBody, "application/json");
  ASSERT_TRUE(elsewhere);
  EXPECT_EQ(elsewhere->status, 404);
  // The 404 for a wrong path tells the caller the right one.
  EXPECT_NE(elsewhere->body.find("/catalogue/version"), std::string::npos);
}

TEST_F(DevCdn, ABadVersionRequestGetsA400SayingWhatIsWrong) {
  ASSERT_TRUE(Start());
  struct Case {
    httplib::Headers headers;
    std::string body;
    std::string contentType;
    std::string message;
  };
  // Each row breaks one rule and keeps the rest valid, so the message can only come from that
  // rule. Members are counted from 1: with device_id in front, member 1 is the wrong one.
  const std::vector<Case> cases = {
      {{{"Zerun-Package-Version", "13"}}, kGoodBody, "application/json", "no Zerun-Package-Channel header"},
      {{{"Zerun-Package-Channel", "taptap"}},
       kGoodBody,
       "application/json",
       "no Zerun-Package-Version header"},
      {{{"Zerun-Package-Channel", "taptap"}, {"Zerun-Package-Version", "v13"}},
       kGoodBody,
       "application/json",
       "Zerun-Package-Version is \"v13\""},
      {PackageHeaders(), kGoodBody, "text/plain", "content-type is \"text/plain\""},
      {PackageHeaders(), R"({"open_version": "1.1.2","device_id":"d","user_id":"0"})", "application/json",
       "not in compact form"},
      {PackageHeaders(), R"({"device_id":"d","open_version":"1.1.2","user_id":"0"})", "application/json",
       "member 1 is \"device_id\""},
      {PackageHeaders(), R"({"open_version":"1.1.2","device_id":"d","user_id":0})", "application/json",
       "\"user_id\" is number"},
      {PackageHeaders(), "", "application/json", "not JSON"},
  };
  for (const Case& c : cases) {
    auto answer = Version(c.headers, c.body, c.contentType);
    ASSERT_TRUE(answer) << c.message;
    EXPECT_EQ(answer->status, 400) << c.message;
    // A substring check, so the answer may say more around the message.
    EXPECT_NE(answer->body.find(c.message), std::string::npos) << answer->body;
  }
  server->Stop(SIGTERM);
  // The log carries the reason too, in brackets after the status. The first case stands for all of
  // them.
  EXPECT_NE(server->Err().find("POST /catalogue/version 400 (no Zerun-Package-Channel header)\n"),
            std::string::npos)
      << server->Err();
}

TEST_F(DevCdn, RefusalsCarryTheTextsAndTheUpdateLink) {
  // The two forms carry the same refusal differently: rcode1 answers with HTTP status 200 and the
  // refusal in its body, 202 with the status itself. Each form needs its own server, since the
  // option is fixed at start.
  for (const char* form : {"rcode1", "202"}) {
    ASSERT_TRUE(Start({"--refuse", form}));
    auto answer = Version(PackageHeaders(), kGoodBody);
    ASSERT_TRUE(answer);
    const update::VersionAnswer read = update::ReadVersionAnswer(answer->status, answer->body);
    EXPECT_EQ(answer->status, std::string(form) == "202" ? 202 : 200);
    EXPECT_EQ(read.kind, update::VersionAnswer::Kind::Refused) << form;
    EXPECT_EQ(read.answer["action"], "update");
    for (const char* texts : {"data", "data_cn", "data_en"}) {
      const auto& chosen = read.answer[texts];
      EXPECT_TRUE(chosen["title"].is_string() && chosen["msg"].is_string()) << form << " " << texts;
      // The link points back at this server, so it is compared with the port of the current start.
      EXPECT_EQ(chosen["link"], "http://127.0.0.1:" + std::to_string(port) + "/download");
    }
    server->Stop(SIGTERM);
  }
  ASSERT_TRUE(Start({"--refuse", "rcode1", "--refuse-action", "notice"}));
  auto notice = Version(PackageHeaders(), kGoodBody);
  ASSERT_TRUE(notice);
  const auto body = nlohmann::json::parse(notice->body);
  EXPECT_EQ(body["rcode"], 1);
  EXPECT_EQ(body["action"], "notice");
  // A notice only informs: unlike the update action it has no link to follow.
  EXPECT_FALSE(body["data"].contains("link"));
}

TEST_F(DevCdn, TheFirstRequestsFailAsAsked) {
  ASSERT_TRUE(Start({"--fail-first", "2"}));
  // A Result without a response converts to false, which is how a dropped connection differs from
  // an answer with an error status.
  EXPECT_FALSE(client->Get("/catalogue.txt"));  // dropped before its body
  // The fault count runs over requests of every path and method: this POST uses up the second of
  // the two, and the third request is served.
  EXPECT_FALSE(Version(PackageHeaders(), kGoodBody));
  auto third = client->Get("/catalogue.txt");
  ASSERT_TRUE(third);
  EXPECT_EQ(third->body, tree.catalogueDigest);
  server->Stop(SIGTERM);
  EXPECT_NE(server->Err().find("GET /catalogue.txt dropped (fault 1 of 2)\n"), std::string::npos)
      << server->Err();
  EXPECT_NE(server->Err().find("POST /catalogue/version dropped (fault 2 of 2)\n"), std::string::npos);

  ASSERT_TRUE(Start({"--fail-first", "1", "--fail-with", "500"}));
  auto failed = client->Get("/catalogue.txt");
  ASSERT_TRUE(failed);
  // With 500 the client does get a response, so the Result is set and its status can be checked.
  // Only one fault was asked for, so the next request succeeds.
  EXPECT_EQ(failed->status, 500);
  EXPECT_EQ(client->Get("/catalogue.txt")->status, 200);
}

TEST_F(DevCdn, CorruptedObjectsComeWithWrongBytes) {
  const publish::Module& init = modules.at("Application.init");
  const publish::Module& rules = modules.at("Game.rules");
  // The option can be repeated and takes a module's name or the word catalogue; the server finds
  // the digests itself.
  ASSERT_TRUE(Start({"--corrupt", "Application.init", "--corrupt", "catalogue"}));
  // Asked twice, because without --corrupt-count the object stays wrong on every request.
  for (int i = 0; i < 2; ++i) {
    auto bad = client->Get(Object(init.digest));
    ASSERT_TRUE(bad);
    // The size is unchanged, so a length check would pass and only the digest gives the corruption
    // away.
    EXPECT_EQ(bad->body.size(), init.scrambled.size());
    EXPECT_NE(Crypt::CryptMD5Bytes(engine::Bytes(bad->body.begin(), bad->body.end())), init.digest);
  }
  auto catalogue = client->Get(Object(tree.catalogueDigest));
  ASSERT_TRUE(catalogue);
  EXPECT_NE(Crypt::CryptMD5Bytes(engine::Bytes(catalogue->body.begin(), catalogue->body.end())),
            tree.catalogueDigest);
  auto good = client->Get(Object(rules.digest));
  ASSERT_TRUE(good);
  // A module that was not named must come through untouched.
  EXPECT_EQ(engine::Bytes(good->body.begin(), good->body.end()), rules.scrambled);
  server->Stop(SIGTERM);
  EXPECT_NE(server->Err().find("GET " + Object(init.digest) + " 200 (corrupted)\n"), std::string::npos);

  // Mended after the first wrong answer.
  ASSERT_TRUE(Start({"--corrupt", "Application.init", "--corrupt-count", "1"}));
  // Two requests for one object: the first uses up the count of 1, the second gets the published
  // bytes.
  EXPECT_NE(client->Get(Object(init.digest))->body,
            std::string(init.scrambled.begin(), init.scrambled.end()));
  EXPECT_EQ(client->Get(Object(init.digest))->body,
            std::string(init.scrambled.begin(), init.scrambled.end()));
}

TEST_F(DevCdn, CommandLineMistakesAreNamed) {
  const std::vector<std::pair<std::vector<std::string>, std::string>> cases = {
      {{"--corrupt", "No.such"}, "--corrupt No.such: the tree's catalogue has no module of that name"},
      {{"--refuse", "403"}, "--refuse 403: rcode1 or 202"},
      {{"--fail-with", "reset"}, "--fail-with reset: drop or 500"},
      {{"--port", "70000"}, "--port 70000: not a port"},
      {{"--bogus"}, "unknown option --bogus"},
  };
  // Start returns false because the server ends without printing a port. Wait then gives its exit
  // status, and the message must name the option together with its value.
  for (const auto& [options, message] : cases) {
    EXPECT_FALSE(Start(options)) << message;
    EXPECT_NE(server->Wait(), 0) << message;
    EXPECT_NE(server->Err().find(message), std::string::npos) << server->Err();
  }
  // Built without Start, since the tree's folder itself is what is wrong here.
  BackgroundProcess missing({ZERUN_DEVCDN_BINARY, (dir.Path() / "absent").string()});
  EXPECT_EQ(missing.Wait(), 1);
  EXPECT_NE(missing.Err().find("not a folder"), std::string::npos);
}

TEST_F(DevCdn, HelpNamesEveryFlagAndSignalsEndItCleanly) {
  BackgroundProcess help({ZERUN_DEVCDN_BINARY, "--help"});
  std::string text;
  while (auto line = help.ReadLine()) text += *line + "\n";
  EXPECT_EQ(help.Wait(), 0);
  // A new option belongs in this list as well as in the help text.
  for (const char* flag : {"--port", "--catalogue-id", "--refuse", "--refuse-action", "--fail-first",
                           "--fail-with", "--corrupt", "--corrupt-count", "--keep-addresses", "--help"}) {
    EXPECT_NE(text.find(flag), std::string::npos) << flag;
  }

  ASSERT_TRUE(Start());
  EXPECT_EQ(server->Stop(SIGINT), 0);
  ASSERT_TRUE(Start());
  // The second server asks for the very port the first one holds. It must give up with status 1,
  // and the first must still end normally afterwards.
  const int taken = port;
  BackgroundProcess second({ZERUN_DEVCDN_BINARY, root.string(), "--port", std::to_string(taken)});
  EXPECT_EQ(second.Wait(), 1);
  EXPECT_NE(second.Err().find("cannot listen on 127.0.0.1 port " + std::to_string(taken)), std::string::npos);
  EXPECT_EQ(server->Stop(SIGTERM), 0);
}

}  // namespace
