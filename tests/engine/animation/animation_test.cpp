// The legacy animation component: states, playback and the events it sends as playback passes them.
#include "engine/animation/animation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/uncaught_error.h"
#include "engine/world.h"
#include "event_log.h"

namespace {

using animtest::EventLog;
using animtest::Mark;
using engine::AnimationClip;
using engine::WrapMode;
using Lines = std::vector<std::string>;

// Plays clips on an object in a stepped world and checks which animation events arrive, in which
// frame and in what order. `Clip` builds a clip with its events, `AddClip` gives it a named state,
// and `Frames` moves playback on by a quarter second a frame unless told otherwise. The `EventLog`
// on the same object receives the events and keeps them as lines such as "frame 2: middle", which
// the tests compare whole. Its `onMark` hook lets a test act from within the delivery of an event.
class AnimationTest : public ::testing::Test {
 protected:
  std::shared_ptr<AnimationClip> Clip(std::string name, float length, WrapMode mode,
                                      std::vector<engine::AnimationEvent> events) {
    auto clip = std::make_shared<AnimationClip>(std::move(name), length, mode);
    clip->SetEvents(std::move(events));
    return clip;
  }
  void Frames(int count, float dt = 0.25f) {
    for (int i = 0; i < count; ++i) world.Step(dt);
  }

  // The order of these members matters: the object is created in the world, and both components
  // are added to the object, so each initialiser needs the ones before it.
  engine::World world;
  engine::SceneObject& object = world.CreateSceneObject("door");
  EventLog& log = object.AddComponent<EventLog>();
  engine::Animation& animation = object.AddComponent<engine::Animation>();
};

struct PlaybackCase {
  const char* name;
  WrapMode mode;
  float speed;
  int frames;
  Lines expected;
};

class AnimationPlayback : public AnimationTest, public ::testing::WithParamInterface<PlaybackCase> {};

// A 1 s clip with events at its start, middle and end, stepped 0.25 s a frame.
TEST_P(AnimationPlayback, MeetsEachEventAsPlaybackPassesIt) {
  const PlaybackCase& c = GetParam();
  auto clip = Clip("Open", 1, c.mode, {Mark(0, "start"), Mark(0.5f, "middle"), Mark(1, "end")});
  animation.AddClip(clip, "Open");
  animation.GetState("Open")->SetSpeed(c.speed);
  animation.Play("Open");
  Frames(c.frames);
  EXPECT_EQ(log.received, c.expected);
}

// A step meets the events after its starting time up to and including its end, and the first step
// also those at its very start. At speed 1 the second frame ends at 0.5 and so meets the middle. A
// loop that reaches 1 in frame 4 meets the end and, in the same frame, the start of the next pass.
// At speed 6 one frame covers 1.5 seconds: a whole pass, then the start and middle of the next. At
// speed 0 the start is met although the time stands still.
INSTANTIATE_TEST_SUITE_P(
    Modes, AnimationPlayback,
    ::testing::Values(PlaybackCase{"OnceMeetsTheStartOnTheFirstStepAndTheEndOnce",
                                   WrapMode::Once,
                                   1,
                                   8,
                                   {"frame 1: start", "frame 2: middle", "frame 4: end"}},
                      PlaybackCase{"LoopMeetsEveryEventInEveryPass",
                                   WrapMode::Loop,
                                   1,
                                   8,
                                   {"frame 1: start", "frame 2: middle", "frame 4: end", "frame 4: start",
                                    "frame 6: middle", "frame 8: end", "frame 8: start"}},
                      PlaybackCase{"ClampForeverHoldsTheEndWithoutMeetingItAgain",
                                   WrapMode::ClampForever,
                                   1,
                                   8,
                                   {"frame 1: start", "frame 2: middle", "frame 4: end"}},
                      PlaybackCase{"ALoopStepLongerThanAPassMeetsThemAll",
                                   WrapMode::Loop,
                                   6,
                                   1,
                                   {"frame 1: start", "frame 1: middle", "frame 1: end", "frame 1: start",
                                    "frame 1: middle"}},
                      PlaybackCase{"SpeedZeroMeetsOnlyTheStart", WrapMode::Once, 0, 4, {"frame 1: start"}}),
    [](const ::testing::TestParamInfo<PlaybackCase>& info) { return std::string(info.param.name); });

TEST_F(AnimationTest, OnceStopsAndRewindsAtTheEndAndPlayStartsItAgain) {
  animation.AddClip(Clip("Open", 0.5f, WrapMode::Once, {Mark(0, "start")}), "Open");
  animation.Play("Open");
  Frames(1);
  EXPECT_TRUE(animation.IsPlaying("Open"));
  EXPECT_FLOAT_EQ(animation.GetState("Open")->Time(), 0.25f);
  // The second quarter second lands exactly on the clip's length of 0.5, which counts as the end:
  // the state stops and its time returns to 0. That is why the next `Play` meets the start event
  // again, in frame 3.
  Frames(1);
  EXPECT_FALSE(animation.IsPlaying("Open"));
  EXPECT_EQ(animation.GetState("Open")->Time(), 0);
  animation.Play("Open");
  Frames(1);
  EXPECT_EQ(log.received, (Lines{"frame 1: start", "frame 3: start"}));
}

TEST_F(AnimationTest, SettingTheTimeSkipsWhatLiesBetweenAndMeetsWhatIsThere) {
  animation.AddClip(Clip("Open", 1, WrapMode::Once, {Mark(0.25f, "quarter"), Mark(1, "end")}), "Open");
  animation.Play("Open");
  // Setting the time plays nothing in between, so "quarter" is skipped, but an event exactly at
  // the new time is still met by the next step. That step also ends the clip.
  animation.GetState("Open")->SetTime(1);  // as restarting a state at its last moment does
  Frames(1);
  EXPECT_EQ(log.received, (Lines{"frame 1: end"}));
  EXPECT_FALSE(animation.IsPlaying());
}

TEST_F(AnimationTest, ALoopSetFarBeyondWhereItsPassesCanBeCountedStillSteps) {
  // At 1e30 s a pass is far below the spacing of the numbers: counting passes up by one gets nowhere.
  animation.AddClip(Clip("Spin", 1, WrapMode::Loop, {Mark(0.5f, "half")}), "Spin");
  animation.Play("Spin");
  animation.GetState("Spin")->SetTime(1e30f);
  Frames(2);
  EXPECT_TRUE(animation.IsPlaying("Spin"));
  // A limit and not an exact list, because at this size a time no longer tells where in its pass
  // the state is.
  EXPECT_LE(log.received.size(), 2u) << "one pass a step at most";
}

TEST_F(AnimationTest, PlayStopsTheOthersOfItsLayerAndGoesOnWhenPlayingAlready) {
  animation.AddClip(Clip("Open", 1, WrapMode::Once, {}), "Open");
  animation.AddClip(Clip("Close", 1, WrapMode::Once, {}), "Close");
  // The layer is set on the state that `AddClip` returns. On a layer of its own, "Glow" is left
  // alone when the other two are played.
  animation.AddClip(Clip("Glow", 1, WrapMode::Loop, {}), "Glow").SetLayer(1);
  animation.Play("Glow");
  animation.Play("Open");
  Frames(2);
  // Playing a state that is already playing changes nothing: its two frames of 0.25 seconds still
  // stand. Being stopped by "Close", in contrast, takes its time back to 0.
  animation.Play("Open");
  EXPECT_FLOAT_EQ(animation.GetState("Open")->Time(), 0.5f) << "not rewound";
  animation.Play("Close");
  EXPECT_FALSE(animation.IsPlaying("Open"));
  EXPECT_EQ(animation.GetState("Open")->Time(), 0);
  EXPECT_TRUE(animation.IsPlaying("Glow")) << "another layer";

  engine::LogCapture capture;
  EXPECT_FALSE(animation.Play("Missing"));
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning, "has no animation state \"Missing\""));
}

TEST_F(AnimationTest, AReceiverThatStopsTheStateEndsTheRestOfItsStep) {
  animation.AddClip(Clip("Open", 1, WrapMode::Once, {Mark(0, "a"), Mark(0.1f, "b"), Mark(0.2f, "c")}),
                    "Open");
  // All three events lie within the first step of 0.25 seconds, and this stops the state while
  // that step is still delivering them. Playback must therefore look again after each event
  // whether the state still plays; otherwise "b" and "c" would arrive as well.
  log.onMark = [&](const std::string& p) {
    if (p == "a") animation.Stop("Open");
  };
  animation.Play("Open");
  Frames(2);
  EXPECT_EQ(log.received, (Lines{"frame 1: a"}));
}

TEST_F(AnimationTest, EventsGoToEveryReceiverAndAMissingOneIsLogged) {
  EventLog& second = object.AddComponent<EventLog>();
  second.SetEnabled(false);  // disabled components still receive events
  // An exception in one receiver must neither keep the event from the other receiver nor end
  // playback. It goes to the listener for uncaught errors, and the second frame still gets to the
  // event at 0.5 seconds.
  log.onMark = [](const std::string&) { throw std::runtime_error("receiver broke"); };
  animation.AddClip(Clip("Open", 1, WrapMode::Once, {Mark(0, "a"), {"Nobody", 0.5f, "x"}}), "Open");
  animation.Play("Open");
  // Declared before the listener, whose callback refers to it, so that it is destroyed after the
  // listener.
  std::vector<std::string> errors;
  engine::UncaughtErrorListener listener(
      [&](std::exception_ptr e) { errors.push_back(engine::DescribeException(e)); });
  engine::LogCapture capture;
  Frames(2);
  EXPECT_EQ(second.received, (Lines{"frame 1: a"}));
  EXPECT_EQ(errors, (std::vector<std::string>{"receiver broke"}));
  EXPECT_TRUE(
      capture.Contains(engine::LogLevel::Error,
                       "animation event \"Nobody\" of clip \"Open\" at 0.5 s has no receiver on 'door'"));
}

TEST_F(AnimationTest, EnablingPlaysTheDefaultClipAndDisablingStops) {
  animation.SetClip(Clip("Idle", 1, WrapMode::Loop, {Mark(0, "idle")}));
  ASSERT_NE(animation.GetState("Idle"), nullptr) << "the default clip gets a state";
  // The component was already enabled when it got its clip, so it is switched off and on to make
  // it play.
  animation.SetEnabled(false);
  animation.SetEnabled(true);
  Frames(2);
  object.SetActive(false);
  EXPECT_FALSE(animation.IsPlaying());
  // Playback starts from the beginning and does not go on from 0.5 seconds: "idle" sits at time 0
  // and is met again in frame 3.
  object.SetActive(true);
  Frames(1);
  EXPECT_EQ(log.received, (Lines{"frame 1: idle", "frame 3: idle"}));

  // Without automatic playing, becoming active again leaves the default clip stopped.
  animation.SetPlayAutomatically(false);
  object.SetActive(false);
  object.SetActive(true);
  EXPECT_FALSE(animation.IsPlaying());
}

TEST_F(AnimationTest, AClipSharedByTwoObjectsSendsItsEventsToEach) {
  auto clip = Clip("Open", 1, WrapMode::Once, {Mark(0, "a")});
  engine::SceneObject& other = world.CreateSceneObject("other");
  EventLog& otherLog = other.AddComponent<EventLog>();
  engine::Animation& otherAnimation = other.AddComponent<engine::Animation>();
  animation.AddClip(clip, "Open");
  otherAnimation.AddClip(clip, "Open");
  animation.Play("Open");
  otherAnimation.Play("Open");
  // Added after both states began to play and still met by both, at the end of their first step.
  // The clip and its events are shared, while each component keeps its own place in it.
  clip->AddEvent(Mark(0.25f, "added"));
  Frames(1);
  EXPECT_EQ(log.received, (Lines{"frame 1: a", "frame 1: added"}));
  EXPECT_EQ(otherLog.received, log.received);
}

TEST(AnimationClipTest, KeepsEventsInTimeOrderAndRefusesBadOnes) {
  AnimationClip clip("Open", 2);
  clip.AddEvent(Mark(1, "b"));
  clip.AddEvent(Mark(0.5f, "a"));
  // It has the same time as "b" and stays behind it, as events at equal times keep the order in
  // which they were added.
  clip.AddEvent(Mark(1, "c"));
  std::vector<std::string> order;
  for (const auto& e : clip.Events()) order.push_back(e.stringParameter);
  EXPECT_EQ(order, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(clip.GetWrapMode(), WrapMode::Once);
  EXPECT_THROW(clip.AddEvent({"", 0, ""}), std::invalid_argument);
  // NaN compares false with every number, so an event at such a time would have no place in the
  // time order.
  EXPECT_THROW(clip.AddEvent(Mark(NAN, "x")), std::invalid_argument);
  EXPECT_THROW(clip.SetLength(-1), std::invalid_argument);
}

}  // namespace
