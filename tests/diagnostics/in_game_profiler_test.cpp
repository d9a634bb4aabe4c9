// The profiler: its registration, frame rate measurement, game clock, low memory warning, device facts
// and test operations.
#include "diagnostics/in_game_profiler.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include "diagnostics/frames.h"
#include "engine/log.h"
#include "engine/platform/application.h"
#include "engine/platform/screen.h"
#include "engine/platform/system_info.h"
#include "engine/world.h"

namespace {

using diagnostics_test::StepFrames;
using engine::TextureFormat;

// Drives the profiler by stepping a world with frames of chosen lengths, then reads the results
// through the profiler's static members. Those members answer for the first profiler added, and
// read 0 for the frame rate and clock when there is none. Device facts take another path: tests
// put them into the static system information and screen, which the destructor resets so that no
// test sees another's device.
class InGameProfilerTest : public ::testing::Test {
 protected:
  ~InGameProfilerTest() override {
    engine::SystemInfo::ResetFacts();
    engine::Screen::Reset();
  }

  // Made inactive, so that the interval is set before Awake, as the editor sets it.
  InGameProfiler& AddProfiler(const char* name = "Profiler", float interval = 1) {
    engine::SceneObject& object = world.CreateSceneObject(name);
    object.SetActive(false);
    InGameProfiler& profiler = object.AddComponent<InGameProfiler>();
    profiler.m_fpsCheckInterval = interval;
    object.SetActive(true);
    return profiler;
  }

  engine::World world;
};

TEST_F(InGameProfilerTest, AMeasurementEndsAtTheFrameThatReachesTheInterval) {
  AddProfiler();
  world.Step(0);  // Start
  EXPECT_EQ(InGameProfiler::fps(), 0);
  for (int i = 0; i < 3; ++i) world.Step(0.25f);
  EXPECT_EQ(InGameProfiler::fps(), 0);
  world.Step(0.5f);
  // The Start frame counts: 5 frames over 1.25 seconds.
  EXPECT_FLOAT_EQ(InGameProfiler::fps(), 4.0f);

  // Nothing carries over from the measurement before, which ran 0.25 seconds past its interval:
  // these four frames take 1.25 seconds by themselves, and 4 / 1.25 is 3.2. With the excess
  // carried over, the third frame would already have ended the measurement.
  for (int i = 0; i < 3; ++i) world.Step(0.25f);
  world.Step(0.5f);
  EXPECT_FLOAT_EQ(InGameProfiler::fps(), 3.2f);
  EXPECT_EQ(InGameProfiler::roundFps(), 3);
  EXPECT_EQ(InGameProfiler::gameTime(), 2);  // 2.5 seconds, cut
}

TEST_F(InGameProfilerTest, TheRoundedFrameRateTakesHalvesToTheEvenNeighbour) {
  // With an interval of 2 seconds an odd number of frames gives an exact half: 117 frames make
  // 58.5, shown as 58, while 119 make 59.5, shown as 60. Rounding halves up would show 59 for the
  // former.
  AddProfiler("Profiler", 2);
  const struct {
    int frames;
    int shown;
  } cases[] = {{119, 60}, {117, 58}, {121, 60}, {109, 54}, {110, 55}};  // 59.5, 58.5, 60.5, 54.5, 55
  world.Step(1);  // Start, a frame of its own measurement
  // Completes the 2 seconds begun by the Start frame, so that each case below begins with a fresh
  // measurement.
  StepFrames(world, 1, 1);
  for (const auto& c : cases) {
    StepFrames(world, c.frames, 2);
    EXPECT_EQ(InGameProfiler::roundFps(), c.shown) << c.frames << " frames over 2 seconds";
  }
}

TEST_F(InGameProfilerTest, TheGameClockStopsWhilePausedAndSkipsTheFirstFrameBack) {
  AddProfiler();
  world.Step(0.5f);
  world.Step(0.5f);
  EXPECT_EQ(InGameProfiler::gameTime(), 1);
  world.SetPaused(true);
  // Neither these 100 seconds nor the 30 of the first frame back may reach the clock. It stands at
  // 1 second, goes to 1.5 with the next half second, still shown as 1, and then to 2.
  world.Step(100);
  world.SetPaused(false);
  world.Step(30);  // the long first frame after coming back
  world.Step(0.5f);
  EXPECT_EQ(InGameProfiler::gameTime(), 1);
  world.Step(0.5f);
  EXPECT_EQ(InGameProfiler::gameTime(), 2);
}

TEST_F(InGameProfilerTest, TheFirstProfilerIsTheOneSeenAndSurvivesSceneLoads) {
  EXPECT_EQ(InGameProfiler::gameTime(), 0);
  EXPECT_EQ(InGameProfiler::timeSinceStartup(), 0);
  // Time passes before any profiler exists, so that the startup time has something to show: it
  // stays at 0.75, the moment the first profiler was added, however many frames follow. The second
  // profiler would have given 1.25.
  world.Step(0.75f);
  InGameProfiler& first = AddProfiler("First");
  world.Step(0.5f);
  AddProfiler("Second", 0.25f);
  world.Step(0.5f);
  world.Step(0.5f);
  // The second's quicker measurements are not what the static members read.
  EXPECT_FLOAT_EQ(InGameProfiler::timeSinceStartup(), 0.75f);
  EXPECT_FLOAT_EQ(InGameProfiler::fps(), 2.0f);

  world.LoadScene();
  EXPECT_NE(world.Find("First"), nullptr);
  EXPECT_EQ(world.Find("Second"), nullptr);
  world.Destroy(first.GetSceneObject());
  // Once the first profiler is destroyed and a frame has run, the static members fall back to the
  // 0 they gave before there was a profiler.
  world.Step(0.5f);
  EXPECT_EQ(InGameProfiler::fps(), 0);
  EXPECT_EQ(InGameProfiler::gameTime(), 0);
}

TEST_F(InGameProfilerTest, LowMemoryIsWarnedAboutFromTheFirstFrameUntilTheProfilerGoes) {
  engine::LogCapture log;
  InGameProfiler& profiler = AddProfiler();
  // The profiler is awake but has not had a frame yet, and it does not listen until then.
  engine::Application::NotifyLowMemory();
  EXPECT_FALSE(log.Contains("Low memory"));
  world.Step(0.1f);
  engine::Application::NotifyLowMemory();
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "Low memory warning received."));
  log.Clear();
  // No frame runs between the destruction and the next notification, so the profiler has to stop
  // listening as part of being destroyed.
  world.DestroyImmediate(profiler.GetSceneObject());
  engine::Application::NotifyLowMemory();
  EXPECT_TRUE(log.Lines().empty());
}

TEST_F(InGameProfilerTest, DeviceFactsComeFromTheEnginesSystemInformation) {
  engine::SystemFacts facts;
  facts.processorType = "Octa-core 2.4 GHz";
  facts.systemMemorySize = 5731;
  facts.processorCount = 8;
  facts.processorFrequency = 2400;
  facts.graphicsDeviceName = "Test GPU";
  facts.graphicsDeviceType = "Vulkan";
  facts.maxTextureSize = 4096;
  facts.batteryLevel = 0.125f;
  engine::SystemInfo::SetFacts(facts);
  engine::Screen::SetResolution(720, 1280);
  EXPECT_EQ(InGameProfiler::processorType(), "Octa-core 2.4 GHz");
  EXPECT_EQ(InGameProfiler::systemMem(), 5731);
  EXPECT_EQ(InGameProfiler::processorCount(), 8);
  EXPECT_EQ(InGameProfiler::processorFrequency(), 2400);
  EXPECT_EQ(InGameProfiler::gpu(), "Test GPU");
  EXPECT_EQ(InGameProfiler::gpuType(), "Vulkan");
  EXPECT_EQ(InGameProfiler::maxTextureSize(), 4096);
  EXPECT_EQ(InGameProfiler::resolution(), std::make_pair(720, 1280));
  // 0.125 is 12.5 percent, and the half goes to the even neighbour, 12. Below, 37.5 goes up to 38
  // by the same rule.
  EXPECT_EQ(InGameProfiler::batteryLevel(), 12);

  const struct {
    float level;
    int shown;
  } levels[] = {{0.375f, 38}, {1, 100}, {0, 0}, {-1, -100}};
  // The level of -1 gets no special treatment: it is multiplied by 100 like the others and comes
  // out as -100.
  for (const auto& c : levels) {
    facts.batteryLevel = c.level;
    engine::SystemInfo::SetFacts(facts);
    EXPECT_EQ(InGameProfiler::batteryLevel(), c.shown) << c.level;
  }
}

TEST_F(InGameProfilerTest, AstcSupportHasABitPerBlockSizeLargestFirst) {
  const struct {
    std::vector<TextureFormat> formats;
    int mask;
  } cases[] = {
      {{}, 0},
      {{TextureFormat::Astc12x12}, 1},
      {{TextureFormat::Astc4x4}, 32},
      {{TextureFormat::Astc8x8, TextureFormat::Astc5x5}, 4 | 16},
      {{TextureFormat::Astc4x4, TextureFormat::Astc5x5, TextureFormat::Astc6x6, TextureFormat::Astc8x8,
        TextureFormat::Astc10x10, TextureFormat::Astc12x12},
       63},
  };
  // The lowest bit belongs to the largest block, 12x12, and the highest, 32, to 4x4. Sizes combine
  // by OR: 8x8 and 5x5 give 4 | 16, which is 20, and all six give 63.
  for (const auto& c : cases) {
    engine::SystemFacts facts;
    facts.supportedTextureFormats = c.formats;
    engine::SystemInfo::SetFacts(facts);
    EXPECT_EQ(InGameProfiler::astcSupport(), c.mask);
  }
}

TEST_F(InGameProfilerTest, TheHeapFigureIsInBytesAndMegabytes) {
  const std::int64_t before = InGameProfiler::heapMemory();
  EXPECT_GT(before, 0);
  // Held in a variable so that the array is still allocated when the heap is read again.
  const engine::Bytes held = InGameProfiler::Generate1MBBytes();
  EXPECT_GE(InGameProfiler::heapMemory() - before, 1048576);
  EXPECT_NEAR(InGameProfiler::heapMemoryInMB(), static_cast<float>(InGameProfiler::heapMemory()) / 1048576,
              0.5f);
  EXPECT_EQ(held.size(), 1048576u);
  EXPECT_EQ(std::count(held.begin(), held.end(), 1), 1048576);
}

TEST_F(InGameProfilerTest, CrashEndsTheProcessWithAnAccessViolation) {
  // The crash happens in a forked child, which leaves the test process alive to read from
  // `waitpid` how the child ended.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The system's own ending, not a sanitizer's report of it.
    std::signal(SIGSEGV, SIG_DFL);
    InGameProfiler::Crash();
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  // `WTERMSIG` has a meaning only for a process ended by a signal, so this has to hold before the
  // signal is compared.
  ASSERT_TRUE(WIFSIGNALED(status)) << "exited with " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGSEGV);
}

}  // namespace
