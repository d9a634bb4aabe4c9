// The skeletal animation runtime: tracks, their entries, cross-fades, queues and notifications, and the
// components that hold a state.
#include "engine/animation/skeletal_animation.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/world.h"

namespace {

using engine::SkeletalAnimationState;
using engine::TrackEntry;
using Lines = std::vector<std::string>;

// Advances a SkeletalAnimationState in fixed fractions of a second and compares the steps at which
// entries start, complete and end with counts worked out by hand. SetAnimation puts an entry on a
// track at once and fades out the one it replaces; AddAnimation queues one behind it. Hero
// supplies the lengths the counts rest on, 1 s, 0.5 s and 0 s, with a default mix of 0.25 s. The
// last test goes through the component instead, whose state exists once it has skeleton data.
std::shared_ptr<engine::SkeletonData> Hero() {
  auto data = std::make_shared<engine::SkeletonData>("hero");
  data->AddAnimation("idle", 1);
  data->AddAnimation("jump", 0.5f);
  data->AddAnimation("blink", 0);
  data->SetDefaultMix(0.25f);
  return data;
}

class SkeletalStateTest : public ::testing::Test {
 protected:
  // Records every notification of the entry as "<what> <animation> at <step>".
  void Watch(TrackEntry& entry) {
    // An entry from SetAnimation has started before a test can watch it, so "start" turns up for
    // queued entries.
    entry.AddStartListener([this](TrackEntry& e) { Note("start", e); });
    entry.AddCompleteListener([this](TrackEntry& e) { Note("complete", e); });
    entry.AddEndListener([this](TrackEntry& e) { Note("end", e); });
  }
  void Note(const char* what, TrackEntry& e) {
    notes.push_back(fmt::format("{} {} at {}", what, e.AnimationName(), step));
  }
  void Steps(int count, float dt = 0.25f) {
    for (int i = 0; i < count; ++i) {
      // Raised before Update, so a notification sent during the first step is noted "at 1".
      ++step;
      state.Update(dt);
    }
  }

  SkeletalAnimationState state{Hero()};
  Lines notes;
  int step = 0;
};

struct PassCase {
  const char* animation;
  bool loop;
  std::vector<int> completedAt;  // steps of 0.25 s
};

class SkeletalPasses : public ::testing::TestWithParam<PassCase> {};

TEST_P(SkeletalPasses, CompleteAtTheEndOfEveryPassOfALoopAndOnceOtherwise) {
  SkeletalAnimationState state(Hero());
  std::shared_ptr<TrackEntry> entry = state.SetAnimation(0, GetParam().animation, GetParam().loop);
  std::vector<int> completed;
  int step = 0;
  entry->AddCompleteListener([&](TrackEntry&) { completed.push_back(step); });
  // The counter is the very variable the listener captures. Nine steps make 2.25 s: the looping
  // idle ends passes at 1 s and 2 s, which are steps 4 and 8, and the looping zero-length blink
  // completes once per step.
  for (step = 1; step <= 9; ++step) state.Update(0.25f);
  EXPECT_EQ(completed, GetParam().completedAt);
  EXPECT_TRUE(entry->IsComplete());
}

INSTANTIATE_TEST_SUITE_P(Entries, SkeletalPasses,
                         ::testing::Values(PassCase{"idle", true, {4, 8}}, PassCase{"idle", false, {4}},
                                           PassCase{"blink", true, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                                           PassCase{"blink", false, {1}}));

TEST(SkeletalEntryTest, AnimationTimeWrapsOnALoopAndHoldsTheEndOtherwise) {
  SkeletalAnimationState state(Hero());
  // The test keeps plain references, so it relies on the state holding the entries while they are
  // current.
  TrackEntry& loop = *state.SetAnimation(0, "idle", true);
  TrackEntry& once = *state.SetAnimation(1, "idle", false);
  for (int i = 0; i < 9; ++i) state.Update(0.25f);
  EXPECT_FLOAT_EQ(loop.AnimationTime(), 0.25f);
  EXPECT_FLOAT_EQ(once.AnimationTime(), 1.0f);
  EXPECT_FLOAT_EQ(once.TrackTime(), 2.25f);
}

TEST_F(SkeletalStateTest, AReplacedEntryFadesOutOverTheMixAndThenEnds) {
  std::shared_ptr<TrackEntry> idle = state.SetAnimation(0, "idle", true);
  Watch(*idle);
  EXPECT_EQ(idle->MixDuration(), 0) << "nothing to fade from";
  Steps(1);
  std::shared_ptr<TrackEntry> jump = state.SetAnimation(0, "jump", false);
  Watch(*jump);
  EXPECT_FLOAT_EQ(jump->MixDuration(), 0.25f) << "the skeleton's default mix";
  EXPECT_EQ(jump->MixingFrom(), idle.get());
  // Half the mix, so idle is still fading. The next step completes the 0.25 s and ends idle at
  // step 3, with jump at 0.25 s; two more bring jump to its 0.5 s at step 5, where it completes
  // and yet stays current.
  Steps(1, 0.125f);
  EXPECT_EQ(jump->MixingFrom(), idle.get());
  Steps(1, 0.125f);
  EXPECT_EQ(jump->MixingFrom(), nullptr);
  Steps(2, 0.125f);
  EXPECT_EQ(notes, (Lines{"end idle at 3", "complete jump at 5"}));
  EXPECT_EQ(state.GetCurrent(0), jump.get());
}

TEST_F(SkeletalStateTest, WithoutAMixTheOldEntryEndsAtTheNextStepAndClearingEndsAtOnce) {
  std::shared_ptr<TrackEntry> idle = state.SetAnimation(0, "idle", true);
  Watch(*idle);
  std::shared_ptr<TrackEntry> jump = state.SetAnimation(0, "jump", false);
  // Jump already took the default mix when it was set, so this has to override it before the first
  // step. Idle ends in that step, not here.
  jump->SetMixDuration(0);
  Watch(*jump);
  Steps(1);
  state.ClearTrack(0);
  EXPECT_EQ(notes, (Lines{"end idle at 1", "end jump at 1"}));
  EXPECT_EQ(state.GetCurrent(0), nullptr);
  EXPECT_TRUE(jump->HasEnded());
}

TEST_F(SkeletalStateTest, AQueuedEntryStartsAtTheEndOfTheOneBeforeLessTheMix) {
  Watch(*state.SetAnimation(0, "idle", false));
  std::shared_ptr<TrackEntry> jump = state.AddAnimation(0, "jump", true);
  Watch(*jump);
  EXPECT_FLOAT_EQ(jump->Delay(), 0.75f);
  std::shared_ptr<TrackEntry> late = state.AddAnimation(0, "idle", false, 0.25f);
  EXPECT_FLOAT_EQ(late->Delay(), 0.25f) << "a delay above 0 counts from the start of the entry before";
  // The delay of 0.75 s, idle's 1 s less the mix, is over at step 3. The fourth step brings jump
  // to 0.25 s, so late takes over, and completes idle's fade. Late is not watched, so its start is
  // not noted.
  Steps(3);
  EXPECT_EQ(state.GetCurrent(0), jump.get());
  Steps(1);
  // idle reaches its end while it fades out: a fading entry does not complete.
  EXPECT_EQ(notes, (Lines{"start jump at 3", "end idle at 4"}));
  EXPECT_EQ(state.GetCurrent(0), late.get());
  EXPECT_EQ(late->MixingFrom(), jump.get());
}

TEST_F(SkeletalStateTest, AListenerMaySetTheNextAnimationAndLeave) {
  std::shared_ptr<TrackEntry> first = state.SetAnimation(0, "jump", false);
  // Captured by reference because the id is known only once AddCompleteListener has returned; the
  // listener needs it to remove itself while it runs.
  int id = 0;
  id = first->AddCompleteListener([&](TrackEntry& e) {
    EXPECT_TRUE(e.RemoveCompleteListener(id));
    state.SetAnimation(0, "idle", true)->SetTimeScale(2);
  });
  Steps(2);
  ASSERT_NE(state.GetCurrent(0), nullptr);
  EXPECT_EQ(state.GetCurrent(0)->AnimationName(), "idle");
  // Two steps of 0.25 s at double speed make 1 s, counted from jump's completion at step 2.
  Steps(2);
  EXPECT_FLOAT_EQ(state.GetCurrent(0)->TrackTime(), 1.0f) << "twice as fast";
  EXPECT_FALSE(first->RemoveCompleteListener(id));
}

TEST_F(SkeletalStateTest, RefusesWhatTheSkeletonDoesNotHave) {
  EXPECT_THROW(state.SetAnimation(0, "fly", false), std::invalid_argument);
  EXPECT_THROW(state.AddAnimation(-1, "idle", false), std::invalid_argument);
  EXPECT_THROW(engine::SkeletonData().AddAnimation("", 1), std::invalid_argument);
  auto data = Hero();
  EXPECT_THROW(data->AddAnimation("idle", 2), std::invalid_argument);
}

TEST(SkeletalAnimationTest, HasAStateOnceItHasDataAndFollowsTheFrameTime) {
  engine::World world;
  engine::SceneObject& object = world.CreateSceneObject("hero");
  auto& skeleton = object.AddComponent<engine::UiSkeletalAnimation>();
  EXPECT_EQ(skeleton.AnimationState(), nullptr);
  // Set before the data, because giving the data is what creates the state.
  skeleton.SetStartingAnimation("idle");
  skeleton.SetStartingLoop(true);
  skeleton.SetSkeletonDataAsset(Hero());
  ASSERT_NE(skeleton.AnimationState(), nullptr);
  skeleton.SetTimeScale(0.5f);
  world.Time().SetTimeScale(2);
  world.Step(0.25f);
  // 0.25 s, times 2 from the world's scale, times 0.5 from the component's.
  EXPECT_FLOAT_EQ(skeleton.AnimationState()->GetCurrent(0)->TrackTime(), 0.25f);
  EXPECT_FALSE(world.HasPendingWork()) << "a loop does not end by itself";
  skeleton.AnimationState()->SetAnimation(0, "jump", false);
  EXPECT_TRUE(world.HasPendingWork());
}

}  // namespace
