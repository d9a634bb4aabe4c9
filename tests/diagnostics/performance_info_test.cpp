// The overlay: its texts, their colours and thresholds, when they are rewritten, and the reduced mode.
#include "diagnostics/performance_info.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "diagnostics/frames.h"
#include "diagnostics/in_game_profiler.h"
#include "engine/platform/worker_threads.h"
#include "engine/ui/text.h"
#include "engine/world.h"

namespace {

using diagnostics_test::StepFrames;
using ::testing::MatchesRegex;

// Builds an overlay with its text objects in a world, steps frames and reads back what the texts
// say and in what colour. Frame rates reach the overlay from a real profiler, while memory and
// thread counts come from values the tests set. The static functions for colours and the memory
// text are also called directly, where exact thresholds and rounding matter.
constexpr std::int64_t kMiB = 1048576;

// The profiler is added in the constructor, ahead of any overlay, so it has its turn first in each
// frame. The memory source reads `used` whenever it is called, so a test changes the figure by
// assigning to that member.
class PerformanceInfoTest : public ::testing::Test {
 protected:
  PerformanceInfoTest() {
    engine::WorkerThreads::SetCounts({8, 4, 4});
    PerformanceInfo::SetMemoryUsedSource([this] { return used; });
    world.CreateSceneObject("Profiler").AddComponent<InGameProfiler>();
  }
  ~PerformanceInfoTest() override {
    engine::WorkerThreads::ResetCounts();
    // The source installed above captures `this`, so it must not stay behind when the fixture is
    // gone.
    PerformanceInfo::SetMemoryUsedSource({});
  }

  // The overlay as a scene holds it: its fields set before it wakes.
  PerformanceInfo& AddOverlay(bool startWithFPSOnly = false) {
    engine::SceneObject& root = world.CreateSceneObject("Performance Info");
    root.SetActive(false);
    fpsText = &world.CreateSceneObject("FPS", &root).AddComponent<engine::Text>();
    // The memory and thread texts hang below this object and the frame rate does not, so switching
    // it off hides the two lines and leaves the frame rate showing.
    info = &world.CreateSceneObject("MemThreadInfo", &root);
    memText = &world.CreateSceneObject("Mem", info).AddComponent<engine::Text>();
    threadText = &world.CreateSceneObject("Thread", info).AddComponent<engine::Text>();
    PerformanceInfo& overlay = root.AddComponent<PerformanceInfo>();
    overlay.m_fpsText = fpsText;
    overlay.m_memText = memText;
    overlay.m_threadText = threadText;
    overlay.m_memThreadInfo = info;
    overlay.m_startWithFPSOnly = startWithFPSOnly;
    root.SetActive(true);
    return overlay;
  }

  engine::World world;
  std::int64_t used = 100 * kMiB;
  engine::Text* fpsText = nullptr;
  engine::Text* memText = nullptr;
  engine::Text* threadText = nullptr;
  engine::SceneObject* info = nullptr;
};

TEST_F(PerformanceInfoTest, TheFrameRateIsShownWholeAndColouredByItsThresholds) {
  AddOverlay();
  world.Step(0.5f);
  EXPECT_EQ(fpsText->GetText(), "0");
  EXPECT_EQ(fpsText->GetColor(), PerformanceInfo::kRed);
  const struct {
    int frames;
    engine::Color color;
  } cases[] = {{64, PerformanceInfo::kGreen},  {55, PerformanceInfo::kGreen}, {54, PerformanceInfo::kYellow},
               {30, PerformanceInfo::kYellow}, {29, PerformanceInfo::kRed},   {3, PerformanceInfo::kRed}};
  StepFrames(world, 1, 0.5f);  // ends the first measurement
  // Each case fills exactly one second, so the number of frames is the rate. Green starts at 55
  // and yellow at 30; below that the text is red.
  for (const auto& c : cases) {
    // The profiler came first, so the overlay shows a measurement in the frame that ends it.
    StepFrames(world, c.frames, 1);
    EXPECT_EQ(fpsText->GetText(), std::to_string(c.frames));
    EXPECT_EQ(fpsText->GetColor(), c.color) << c.frames;
  }
}

TEST_F(PerformanceInfoTest, OnTheDesktopTheMemoryUsedIsTheProcesssResidentSize) {
  PerformanceInfo::SetMemoryUsedSource({});
  // The size on the right is 1048576, a floor that the resident size of a running test process
  // exceeds.
  EXPECT_GT(PerformanceInfo::MemoryUsed(), InGameProfiler::Generate1MBBytes().size());
}

TEST_F(PerformanceInfoTest, TheYellowIsTheOverlaysOwn) {
  // The parentheses around the colour keep the macro from taking the commas inside the braces as
  // separators of its arguments.
  EXPECT_EQ(PerformanceInfo::kYellow, (engine::Color{1, 0.92156863f, 0.015686275f, 1}));
  EXPECT_EQ(PerformanceInfo::FpsColor(55), PerformanceInfo::kGreen);
  EXPECT_EQ(PerformanceInfo::FpsColor(54), PerformanceInfo::kYellow);
  EXPECT_EQ(PerformanceInfo::FpsColor(29), PerformanceInfo::kRed);
}

TEST_F(PerformanceInfoTest, TheMemoryLineComesEverySecondWithThreeFigures) {
  AddOverlay();
  // The odd bytes are there to be dropped: the line shows whole MiB, so this still reads 600.
  used = 600 * kMiB + 12345;
  world.Step(0.5f);
  EXPECT_EQ(memText->GetText(), "");
  world.Step(0.5f);
  EXPECT_THAT(memText->GetText(), MatchesRegex("600 /[0-9]+\\.[0-9] /0\\.00mb"));
  EXPECT_EQ(memText->GetColor(), PerformanceInfo::kYellow);
  used = 10 * kMiB;
  // Only 0.75 seconds have passed since the last writing, so the old figure stands although `used`
  // has changed. The next quarter second completes the interval.
  world.Step(0.75f);
  EXPECT_THAT(memText->GetText(), MatchesRegex("600 .*"));
  world.Step(0.25f);
  EXPECT_THAT(memText->GetText(), MatchesRegex("10 .*"));
  EXPECT_EQ(memText->GetColor(), PerformanceInfo::kGreen);
}

TEST_F(PerformanceInfoTest, MemoryThresholdsAndFiguresAreExact) {
  const struct {
    std::int64_t used;
    engine::Color color;
  } cases[] = {{500 * kMiB - 1, PerformanceInfo::kGreen},
               {500 * kMiB, PerformanceInfo::kYellow},
               {650 * kMiB - 1, PerformanceInfo::kYellow},
               {650 * kMiB, PerformanceInfo::kRed}};
  // Each limit belongs to the colour above it: one byte under 500 MiB is still green, and 500 MiB
  // itself is yellow.
  for (const auto& c : cases) EXPECT_EQ(PerformanceInfo::MemoryColor(c.used), c.color) << c.used;

  EXPECT_EQ(PerformanceInfo::MemoryText(600 * kMiB, 12.34f, 1.5f), "600 /12.3 /1.50mb");
  // Rounded down to whole MiB; halves of the decimals away from zero.
  EXPECT_EQ(PerformanceInfo::MemoryText(2 * kMiB - 1, 0.25f, 0.125f), "1 /0.3 /0.13mb");
  // Rounding carries across the decimal point: 0.96 becomes 1.0 and 2.999 becomes 3.00.
  EXPECT_EQ(PerformanceInfo::MemoryText(0, 0.96f, 2.999f), "0 /1.0 /3.00mb");
}

TEST_F(PerformanceInfoTest, TheThreadLineIsRewrittenOnlyWhenAFigureChanges) {
  AddOverlay();
  world.Step(0.1f);
  EXPECT_EQ(threadText->GetText(), "8 / 4 / 4");
  EXPECT_EQ(threadText->GetColor(), PerformanceInfo::kWhite);
  // A marker the overlay would not write itself. It survives the next frame because the counts are
  // the same as those last shown.
  threadText->SetText("kept");
  world.Step(0.1f);
  EXPECT_EQ(threadText->GetText(), "kept");
  // One changed figure is enough to rewrite the whole line, and the 0 turns it red.
  engine::WorkerThreads::SetCounts({8, 4, 0});
  world.Step(0.1f);
  EXPECT_EQ(threadText->GetText(), "8 / 4 / 0");
  EXPECT_EQ(threadText->GetColor(), PerformanceInfo::kRed);
}

TEST_F(PerformanceInfoTest, InReducedModeTheLinesAreHiddenAndKeepWhatTheyShowed) {
  PerformanceInfo& overlay = AddOverlay(true);
  EXPECT_TRUE(overlay.fpsOnly());
  EXPECT_FALSE(info->ActiveSelf());
  world.Step(1);
  EXPECT_EQ(threadText->GetText(), "");
  EXPECT_EQ(memText->GetText(), "");

  overlay.SetFpsOnly(false);
  EXPECT_TRUE(info->ActiveSelf());
  world.Step(1);
  EXPECT_EQ(threadText->GetText(), "8 / 4 / 4");
  const std::string memory = memText->GetText();
  EXPECT_THAT(memory, MatchesRegex("100 .*"));

  overlay.SetFpsOnly(true);
  EXPECT_FALSE(info->ActiveSelf());
  // Both sources change and two full seconds pass, so either line would be rewritten if the
  // overlay still served it while hidden.
  engine::WorkerThreads::SetCounts({2, 2, 2});
  used = 700 * kMiB;
  world.Step(1);
  world.Step(1);
  EXPECT_EQ(threadText->GetText(), "8 / 4 / 4");
  EXPECT_EQ(memText->GetText(), memory);
  EXPECT_NE(fpsText->GetText(), "");
}

TEST_F(PerformanceInfoTest, AnOverlayStartsInItsEditorsModeAndWithoutTextsWritesNothing) {
  PerformanceInfo& full = AddOverlay(false);
  EXPECT_FALSE(full.fpsOnly());
  EXPECT_TRUE(info->ActiveSelf());
  // A scene whose overlay lacks its texts: nothing to write, nothing goes wrong.
  world.CreateSceneObject("Bare").AddComponent<PerformanceInfo>().SetFpsOnly(false);
  // Full seconds make the memory line due as well, so the bare overlay also gets past that point
  // without a text.
  world.Step(1);
  world.Step(1);
  EXPECT_EQ(threadText->GetText(), "8 / 4 / 4");
}

}  // namespace
