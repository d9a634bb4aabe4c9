// The animator: its layers' states, entering and leaving them, the events of their clips and the state
// behaviours; and the timeline director.
#include "engine/animation/animator.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/playable_director.h"
#include "engine/log.h"
#include "engine/world.h"
#include "event_log.h"

namespace {

using animtest::EventLog;
using animtest::Mark;
using engine::AnimationClip;
using engine::Animator;
using engine::AnimatorStateInfo;
using Lines = std::vector<std::string>;

// Steps an Animator and compares two recordings with exact lists: the behaviour calls, which the
// Tracers write through this pointer, and the clip events, which an EventLog on the same scene
// object receives. The fixture builds a two-state controller, assigns it and points the recording
// at its own list. Play leaves a request that takes effect at the next evaluation, so the tests
// call world.Step or Update before they look at its outcome. The last part steps a
// PlayableDirector and compares the times its listener hears.
Lines* g_calls = nullptr;  // where the Tracer of the running test writes

// AddBehaviour is given the type alone, so a Tracer gets no list handed to it and has to reach the
// running test's through g_calls.
class Tracer : public engine::StateMachineBehaviour {
 public:
  void OnStateEnter(Animator&, const AnimatorStateInfo& state, int layer) override {
    Trace("enter", state, layer);
  }
  void OnStateUpdate(Animator&, const AnimatorStateInfo& state, int layer) override {
    Trace("update", state, layer);
  }
  void OnStateExit(Animator&, const AnimatorStateInfo& state, int layer) override {
    Trace("exit", state, layer);
  }
  int calls = 0;

 private:
  void Trace(const char* what, const AnimatorStateInfo& state, int layer) {
    ++calls;
    if (g_calls)
      g_calls->push_back(fmt::format("{} {}@{} {}", what, state.name, layer, state.normalizedTime));
  }
};

class AnimatorTest : public ::testing::Test {
 protected:
  // The states go in before the controller is assigned; for the Arms layer, which comes later, the
  // tests assign it again or re-enable the animator. Idle is added first and is the state the
  // tests find entered by default.
  AnimatorTest() {
    g_calls = &calls;
    idle->SetEvents({Mark(0, "idle")});
    open->SetEvents({Mark(1, "open half"), Mark(2, "open end")});
    controller->AddState("Idle", idle).AddBehaviour<Tracer>();
    controller->AddState("Open", open).AddBehaviour<Tracer>();
    animator.SetRuntimeAnimatorController(controller);
  }
  // Behaviour calls made after this, while the world is torn down, find no list and write nothing.
  ~AnimatorTest() override { g_calls = nullptr; }

  // A second layer, "Arms", whose one state "Wave" meets an event "wave" at its start.
  void AddArmsLayer() {
    auto wave = std::make_shared<AnimationClip>("wave", 1);
    wave->SetEvents({Mark(0, "wave")});
    controller->AddLayer("Arms");
    controller->AddState("Wave", wave, 1);
  }

  Lines calls;
  std::shared_ptr<AnimationClip> idle = std::make_shared<AnimationClip>("idle", 1, engine::WrapMode::Loop);
  std::shared_ptr<AnimationClip> open = std::make_shared<AnimationClip>("open", 2);
  std::shared_ptr<engine::AnimatorController> controller =
      std::make_shared<engine::AnimatorController>("door");
  engine::World world;
  engine::SceneObject& object = world.CreateSceneObject("door");
  EventLog& log = object.AddComponent<EventLog>();
  Animator& animator = object.AddComponent<Animator>();
};

TEST_F(AnimatorTest, EntersTheDefaultStateAndSwitchesOnTheEvaluationAfterPlay) {
  world.Step(0.5f);
  animator.Play("Open");
  EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(0).name, "Idle") << "until the next evaluation";
  world.Step(0.5f);
  world.Step(0.5f);
  EXPECT_EQ(calls, (Lines{"enter Idle@0 0", "update Idle@0 0.5", "exit Idle@0 0.5", "enter Open@0 0",
                          "update Open@0 0.25", "update Open@0 0.5"}));
  EXPECT_EQ(log.received, (Lines{"frame 1: idle", "frame 3: open half"}));
}

// The start time itself counts as met, so an Update of 0 delivers the event at 1 s. Then 1 + 1.5 =
// 2.5 s crosses the end event at 2 s and gives 2.5 / 2 = 1.25. The frame stays 0 because the world
// is not stepped.
TEST_F(AnimatorTest, PlayAtANormalizedTimeStartsThereAndMeetsTheEventsThere) {
  animator.Play("Open", 0, 0.5f);  // one second into the two-second clip
  animator.Update(0);
  EXPECT_EQ(log.received, (Lines{"frame 0: open half"}));
  animator.Update(1.5f);
  EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 1.25f) << "counts on past the end";
  EXPECT_EQ(log.received, (Lines{"frame 0: open half", "frame 0: open end"}));
  animator.Update(1);
  EXPECT_EQ(log.received.size(), 2u) << "the end is met once";
}

TEST_F(AnimatorTest, PlayWithoutAStartTimeGoesOnInTheCurrentStateAndRestartsAnother) {
  animator.Update(0.25f);
  animator.Play("Idle");
  animator.Update(0.25f);
  EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
  // Layer -1 leaves the layer to be looked up by the state's name. The explicit 0 makes this a new
  // entry although Idle is current, so the time ends at 0.25, not 0.75.
  animator.Play("Idle", -1, 0);
  animator.Update(0.25f);
  EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.25f);
  EXPECT_EQ(calls.back(), "update Idle@0 0.25");
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "enter Idle@0 0"), 2) << "an explicit time enters anew";
}

TEST_F(AnimatorTest, AStartTimeWithoutEndMeetsNoEventsAndStillSteps) {
  // Adding 0.25 to infinity leaves infinity, so no pass number can be derived from it; both
  // Updates must still return with the state in place.
  animator.Play("Idle", 0, std::numeric_limits<float>::infinity());
  animator.Update(0);
  animator.Update(0.25f);
  EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(0).name, "Idle");
  EXPECT_EQ(log.received, Lines{}) << "no pass of the looping clip is where playback is";
}

TEST_F(AnimatorTest, FindsTheLayerOfAStateAndWarnsAboutOneNoLayerHas) {
  AddArmsLayer();
  animator.SetRuntimeAnimatorController(controller);
  animator.Play("Wave");
  animator.Update(0);
  EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(1).name, "Wave");
  EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(0).name, "Idle");
  EXPECT_EQ(log.received, (Lines{"frame 0: idle", "frame 0: wave"}));

  engine::LogCapture capture;
  // Naming layer 0 confines the search to it, so Wave is not found although layer 1 has it. Both
  // failed calls log a warning and do not throw.
  animator.Play("Wave", 0);
  animator.Play("Nowhere");
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "has no state \"Wave\" on layer 0"));
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "has no state \"Nowhere\""));
  EXPECT_THROW(animator.GetCurrentAnimatorStateInfo(2), std::out_of_range);
}

TEST_F(AnimatorTest, ALayerAddedToTheControllerLaterEntersItsDefaultStateOnTheNextEnable) {
  AddArmsLayer();
  animator.SetEnabled(false);
  animator.SetEnabled(true);
  animator.Update(0);
  EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(1).name, "Wave");
  EXPECT_EQ(log.received, (Lines{"frame 0: idle", "frame 0: wave"}));
}

TEST_F(AnimatorTest, EachAnimatorHasItsOwnBehavioursAndTheControllerListsItsClipsOnce) {
  // A third state on the clip that Open already uses: the list still holds two clips.
  controller->AddState("OpenAgain", open);
  EXPECT_EQ(controller->AnimationClips(), (std::vector<AnimationClip*>{idle.get(), open.get()}));
  Animator& other = world.CreateSceneObject("other").AddComponent<Animator>();
  other.SetRuntimeAnimatorController(controller);
  ASSERT_EQ(animator.GetBehaviours<Tracer>().size(), 2u);
  animator.Update(0);
  // This is the Tracer of Idle: one enter and one update, which an Update of 0 makes too, give 2.
  EXPECT_EQ(animator.GetBehaviour<Tracer>()->calls, 2);
  EXPECT_EQ(other.GetBehaviour<Tracer>()->calls, 0);
}

TEST_F(AnimatorTest, SpeedAndDisablingAndEnablingAgainStartsFromTheDefaultState) {
  animator.SetSpeed(2);
  animator.Play("Open");
  world.Step(0.5f);
  EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f);
  animator.SetEnabled(false);
  world.Step(0.5f);
  EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, 0.5f) << "not advanced";
  animator.SetEnabled(true);
  world.Step(0.25f);
  EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(0).name, "Idle");
  EXPECT_THROW(animator.Update(-1), std::invalid_argument);
}

// ---------------------------------------------------------------------------------------------------------
// The timeline director

struct DirectorCase {
  engine::DirectorWrapMode mode;
  std::vector<double> times;  // evaluated, one a frame of 0.5 s
  engine::PlayState after;
};

class DirectorWrap : public ::testing::TestWithParam<DirectorCase> {};

TEST_P(DirectorWrap, PlaysToTheEndAndThenFollowsItsMode) {
  engine::World world;
  auto& director = world.CreateSceneObject("cutscene").AddComponent<engine::PlayableDirector>();
  director.SetPlayableAsset(std::make_shared<engine::TimelineAsset>("intro", 1.25));
  director.SetExtrapolationMode(GetParam().mode);
  std::vector<double> times;
  director.AddEvaluationListener([&](double t) { times.push_back(t); });
  EXPECT_EQ(director.State(), engine::PlayState::Playing) << "plays on awake";
  // The timeline is 1.25 s long and the third step would reach 1.5 s: Hold and None evaluate the
  // end, 1.25, while Loop wraps to 0.25. On the fourth step Hold evaluates 1.25 again, Loop
  // reaches 0.75, and None, paused by then, evaluates nothing.
  for (int i = 0; i < 4; ++i) world.Step(0.5f);
  EXPECT_EQ(times, GetParam().times);
  EXPECT_EQ(director.State(), GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, DirectorWrap,
    ::testing::Values(
        DirectorCase{engine::DirectorWrapMode::Hold, {0.5, 1, 1.25, 1.25}, engine::PlayState::Playing},
        DirectorCase{engine::DirectorWrapMode::Loop, {0.5, 1, 0.25, 0.75}, engine::PlayState::Playing},
        DirectorCase{engine::DirectorWrapMode::None, {0.5, 1, 1.25}, engine::PlayState::Paused}));

TEST(PlayableDirectorTest, StopGoesBackToZeroAndPlayStartsFromTheTimeSet) {
  engine::World world;
  auto& director = world.CreateSceneObject("cutscene").AddComponent<engine::PlayableDirector>();
  director.SetPlayableAsset(std::make_shared<engine::TimelineAsset>("intro", 10));
  world.Step(0.5f);
  director.Stop();
  EXPECT_EQ(director.Time(), 0);
  world.Step(0.5f);
  EXPECT_EQ(director.Time(), 0) << "stopped";
  // A time set while stopped is kept by Play: 3 + 0.5 = 3.5. Pause, unlike Stop, then keeps the
  // time reached.
  director.SetTime(3);
  director.Play();
  world.Step(0.5f);
  EXPECT_EQ(director.Time(), 3.5);
  director.Pause();
  world.Step(0.5f);
  EXPECT_EQ(director.Time(), 3.5);
}

}  // namespace
