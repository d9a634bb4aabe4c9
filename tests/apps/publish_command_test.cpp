/*
 * Runs the built publish binary as a child process and judges it by its exit status, its output
 * and the files it leaves behind. Status 2 means a command line was refused, 1 that a syntax error
 * or a bad bundles folder stopped the run, and 0 success, even with a warning. Tests that write
 * files work in a temporary folder and often run twice over the same tree, so a check that an
 * output folder is absent counts only before a run that creates it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "config/build_settings.h"
#include "engine/scene/scene_file.h"
#include "support/process.h"
#include "support/temp_dir.h"
#include "support/text_file.h"

namespace fs = std::filesystem;

namespace {

using test_support::ReadText;
using test_support::WriteText;

// Appends the arguments to the binary's path as they stand, with no quoting, so callers write them
// as on a command line.
test_support::ProcessOutcome Publish(const std::string& args) {
  return test_support::RunProcess(std::string(ZERUN_PUBLISH_BINARY) + " " + args);
}

TEST(PublishCommand, HelpNamesEveryFlag) {
  const auto run = Publish("--help");
  EXPECT_EQ(run.status, 0);
  for (const char* flag : {"--assets", "--bundles", "--cdn", "--tag", "--catalogue-url", "--objects-url",
                           "--environment", "--version", "--help"}) {
    EXPECT_NE(run.out.find(flag), std::string::npos) << flag;
  }
}

TEST(PublishCommand, VersionIsTheProjects) {
  const auto run = Publish("--version");
  EXPECT_EQ(run.status, 0);
  // The whole output is compared, so even one extra line fails. A new version number needs no edit
  // here.
  EXPECT_EQ(run.out, std::string("zerun-publish ") + ZERUN_HOST_VERSION + "\n");
}

TEST(PublishCommand, BadCommandLinesSayWhatIsWrong) {
  // Each case breaks one rule and pairs the arguments with a fragment of the expected message.
  // "src" has a source but no output, "--assets out" the reverse.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"src --assets out --bogus", "unknown option --bogus"},
      {"src --assets", "option --assets needs a value"},
      {"src", "nothing to write"},
      {"--assets out", "no SOURCE_DIR"},
      {"src --assets out --tag t", "need --cdn"},
      {"a b --assets out", "one source folder only"},
      {"src --cdn out --bundles b", "--bundles needs --assets"},
  };
  for (const auto& [args, message] : cases) {
    const auto run = Publish(args);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_NE(run.err.find(message), std::string::npos) << args << ": " << run.err;
  }
}

TEST(PublishCommand, ASyntaxErrorWritesNothingAndAMissingEntryIsWarnedAbout) {
  test_support::TempDir dir;
  WriteText(dir.Path() / "src/Game/a.lua", "local = 1");
  auto run = Publish((dir.Path() / "src").string() + " --assets " + (dir.Path() / "out").string());
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find((dir.Path() / "src/Game/a.lua").string() + ":1:"), std::string::npos) << run.err;
  // Not even an empty folder may appear, so the syntax check has to come before any output is
  // created.
  EXPECT_FALSE(fs::exists(dir.Path() / "out"));

  WriteText(dir.Path() / "src/Game/a.lua", "local a = 1");
  run = Publish((dir.Path() / "src").string() + " --cdn " + (dir.Path() / "cdn").string());
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.err.find("warning: no Application/init.lua"), std::string::npos) << run.err;
  EXPECT_TRUE(fs::exists(dir.Path() / "cdn/catalogue.txt"));
  EXPECT_FALSE(fs::exists(dir.Path() / "out"));
}

TEST(PublishCommand, BundlesGoBesideTheCoreArchiveAndABadBundleWritesNothing) {
  test_support::TempDir dir;
  WriteText(dir.Path() / "src/Application/init.lua", "return 1");
  WriteText(dir.Path() / "bundles/ui/title.txt", "Zerun");
  WriteText(dir.Path() / "bundles/stray.txt", "");
  const std::string args = (dir.Path() / "src").string() + " --assets " + (dir.Path() / "out").string() +
                           " --bundles " + (dir.Path() / "bundles").string();
  auto run = Publish(args);
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("stray.txt: a bundles folder holds one folder per bundle"), std::string::npos)
      << run.err;
  // The Lua source is valid here, so this holds only if the bundles are checked before the core
  // archive is written.
  EXPECT_FALSE(fs::exists(dir.Path() / "out"));

  fs::remove(dir.Path() / "bundles/stray.txt");
  run = Publish(args);
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(run.out.find("bundle ui (1 assets)"), std::string::npos) << run.out;
  EXPECT_TRUE(fs::is_regular_file(dir.Path() / "out/a/ui.bundle"));
}

// The game loads its screens from the packaged assets, so a package without them fails on its first frame.
TEST(PublishCommand, SceneFilesGoWithThePackagedAssetsAtTheirPathsCooked) {
  test_support::TempDir dir;
  const std::string scene = R"({"objects": [{"name": "Board"}]})";
  WriteText(dir.Path() / "src/Application/init.lua", "return 1");
  WriteText(dir.Path() / "src/Scenes/Board.scene.json", scene);
  WriteText(dir.Path() / "src/Data/levels.json", "[1, 2]");   // data, not a scene: as it is
  WriteText(dir.Path() / "src/.luarc.json", "{}");            // the editor's, not the game's
  WriteText(dir.Path() / "src/.vscode/settings.json", "{}");  // nor anything in a hidden folder
  auto run = Publish((dir.Path() / "src").string() + " --assets " + (dir.Path() / "out").string());
  EXPECT_EQ(run.status, 0) << run.err;
  // Counts Board.scene.json and levels.json; the Lua module and the two hidden files stay out of
  // the number.
  EXPECT_NE(run.out.find("data files: 2"), std::string::npos) << run.out;
  EXPECT_EQ(ReadText(dir.Path() / "out/Scenes/Board.scene.json"),
            engine::SceneFile::Cook(scene, "Board.scene.json"));
  EXPECT_EQ(ReadText(dir.Path() / "out/Data/levels.json"), "[1, 2]");
  EXPECT_FALSE(fs::exists(dir.Path() / "out/.luarc.json"));
  EXPECT_FALSE(fs::exists(dir.Path() / "out/.vscode"));

  // A scene file that is no JSON is named, and nothing is written.
  WriteText(dir.Path() / "src/Scenes/Broken.scene.json", "{\"objects\": [}");
  // Writes to a new folder, because "out" already exists from the first run and could not show
  // that nothing was written.
  run = Publish((dir.Path() / "src").string() + " --assets " + (dir.Path() / "again").string());
  EXPECT_NE(run.status, 0);
  // Columns count from 1: in {"objects": [} the bracket is character 13 and the brace that breaks
  // it is 14.
  EXPECT_NE(run.err.find("Scenes/Broken.scene.json: line 1, column 14: not JSON"), std::string::npos)
      << run.err;
  EXPECT_FALSE(fs::exists(dir.Path() / "again"));
}

}  // namespace
