// Animation control: events added at run time and their callbacks, playback helpers, callbacks of
// authored events, skeletal sequences, and the state that destroys its object.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/animation/animator.h"
#include "engine/animation/playable_director.h"
#include "engine/animation/skeletal_animation.h"
#include "engine/culture.h"
#include "engine/log.h"
#include "engine/world.h"
#include "presentation/animation/animation_event_control.h"
#include "presentation/animation/animation_extensions.h"
#include "presentation/animation/animator_extension.h"
#include "presentation/animation/call_from_anim.h"
#include "presentation/animation/destroy_on_exit.h"
#include "presentation/animation/magic_rig.h"
#include "presentation/animation/rig_animator.h"

namespace {

using engine::AnimationClip;
using engine::AnimationEvent;
using Lines = std::vector<std::string>;

// The clip returns its events by time, not in the order they were added, so the expected lists run
// from the earliest to the latest.
std::vector<std::string> Parameters(const AnimationClip& clip) {
  std::vector<std::string> parameters;
  for (const AnimationEvent& event : clip.Events()) parameters.push_back(event.stringParameter);
  return parameters;
}

// Pins the device's culture while it lives.
class PinnedCulture {
 public:
  // The present culture is read in the initializer list, before the body replaces it. Pins can
  // therefore nest, each restoring what it found, provided the inner one ends first.
  explicit PinnedCulture(engine::Culture culture) : previous_(engine::Culture::Current()) {
    engine::Culture::SetCurrent(std::move(culture));
  }
  ~PinnedCulture() { engine::Culture::SetCurrent(previous_); }
  // A copy would put the same culture back a second time, perhaps after another had been set.
  PinnedCulture(const PinnedCulture&) = delete;
  PinnedCulture& operator=(const PinnedCulture&) = delete;

 private:
  engine::Culture previous_;
};

// ---------------------------------------------------------------------------------------------------------
// The legacy animation's event control

class AnimationEventControlTest : public ::testing::Test {
 protected:
  // The authored event sits at 0.75 in a one-second clip, and its parameter "mine" sets it apart
  // from the "clip|time" keys of added events.
  AnimationEventControlTest() {
    open->SetEvents({{"Authored", 0.75f, "mine"}});
    animation.AddClip(open, "Open");
  }
  // Quarter seconds are exact in binary, so four frames add up to exactly 1, the clip's end.
  void Frames(int count) {
    for (int i = 0; i < count; ++i) world.Step(0.25f);
  }

  // First among the members, so it is set before any key is written and undone after the world is
  // gone.
  PinnedCulture culture{engine::Culture()};  // the keys below are written with a dot
  Lines calls;
  engine::World world;
  std::shared_ptr<AnimationClip> open = std::make_shared<AnimationClip>("Open", 1);
  engine::SceneObject& object = world.CreateSceneObject("panel");
  engine::Animation& animation = object.AddComponent<engine::Animation>();
  AnimationEventControl& control = object.AddComponent<AnimationEventControl>();
};

TEST_F(AnimationEventControlTest, TwoRegistrationsAtTheEndShareOneEventAndRunFirstComeFirst) {
  control.AddAnimationEvent([&] { calls.push_back("first"); }, "Open");
  control.AddAnimationEvent([&] { calls.push_back("second"); }, "Open");
  // No time was given, so both registrations fall at the clip's end, length 1, under the key
  // "Open|1". The second joins the event already there, which leaves two with the authored one.
  ASSERT_EQ(open->Events().size(), 2u);
  EXPECT_EQ(open->Events().back(), (AnimationEvent{"OnPlayingDo", 1, "Open|1"}));
  EXPECT_EQ(control.animationEventsCache.size(), 1u);
  control.Play("Open");
  // Three frames reach 0.75, short of the event at 1; the fourth reaches it.
  Frames(3);
  EXPECT_TRUE(calls.empty());
  Frames(1);
  EXPECT_EQ(calls, (Lines{"first", "second"}));
}

TEST_F(AnimationEventControlTest, EachTimeGetsItsOwnEventKeyedByClipAndTime) {
  control.AddAnimationEvent([&] { calls.push_back("quarter"); }, "Open", 0.25f);
  control.AddAnimationEvent([&] { calls.push_back("half"); }, "Open", 0.5f);
  // Both keys were added after "mine" but come before it, because 0.25 and 0.5 precede 0.75.
  EXPECT_EQ(Parameters(*open), (Lines{"Open|0.25", "Open|0.5", "mine"}));
  control.Play("Open");
  Frames(2);
  EXPECT_EQ(calls, (Lines{"quarter", "half"}));
  control.OnPlayingDo("Open|0.75");  // not registered: nothing
  EXPECT_EQ(calls.size(), 2u);
}

struct KeyCase {
  const char* culture;
  float time;
  const char* key;
};

class AnimationEventKeys : public AnimationEventControlTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(AnimationEventKeys, WriteTheTimeInTheDevicesCultureAndStillMeetTheirCallback) {
  // Set on top of the fixture's pin and dropped at the end of the test body, so the two cultures
  // are undone in reverse order.
  PinnedCulture pinned(engine::Culture::FromName(GetParam().culture));
  // The latest time in the table is 12.5, beyond the fixture's one-second clip.
  open->SetLength(20);
  control.AddAnimationEvent([&] { calls.push_back("met"); }, "Open", GetParam().time);
  ASSERT_EQ(control.animaEvents.count(GetParam().key), 1u);
  EXPECT_EQ(control.animationEventsCache.at(0).stringParameter, GetParam().key);
  animation.Play("Open");
  // Setting the time and stepping by 0 puts the state exactly on the event, with no frames to add
  // up. If the event and the callback map wrote the time differently, the callback would not be
  // found here.
  animation.GetState("Open")->SetTime(GetParam().time);
  world.Step(0);
  EXPECT_EQ(calls, (Lines{"met"}));
}

// One third is written with seven digits. 0.00001 turns to the exponent form, which has no
// separator, so the French key looks like any other.
INSTANTIATE_TEST_SUITE_P(
    Cultures, AnimationEventKeys,
    ::testing::Values(KeyCase{"en-US", 0.5f, "Open|0.5"}, KeyCase{"de-DE", 0.5f, "Open|0,5"},
                      KeyCase{"en-US", 1.0f / 3, "Open|0.3333333"},
                      KeyCase{"ru-RU", 1.0f / 3, "Open|0,3333333"}, KeyCase{"de-DE", 12.5f, "Open|12,5"},
                      KeyCase{"en-US", 0, "Open|0"}, KeyCase{"fr-FR", 0.00001f, "Open|1E-05"}));

TEST_F(AnimationEventControlTest, DestructionLeavesTheClipWithItsAuthoredEventsOnly) {
  auto other = std::make_shared<AnimationClip>("Close", 0.5f);
  animation.AddClip(other, "Close");
  control.AddAnimationEvent([] {}, "Open", 0.25f);
  // Placed at the end of a half-second clip, so its key is "Close|0.5". The second clip shows that
  // clearing reaches every clip that was given an event here.
  control.AddAnimationEvent([] {}, "Close");
  // Clearing takes the added events off the clips and leaves the authored one. The callbacks under
  // "Open|0.25" and "Close|0.5" are kept.
  control.ClearAnimatorEvent();
  EXPECT_EQ(Parameters(*open), (Lines{"mine"}));
  EXPECT_EQ(control.animaEvents.size(), 2u) << "the callbacks stay";
  // Added after the clearing, so that the destruction has an event of its own to remove.
  control.AddAnimationEvent([] {}, "Close", 0.1f);
  // The clips are held by shared pointers and outlive the control, so an event left behind would
  // stay on them.
  world.Destroy(control);
  world.Step(0.1f);
  EXPECT_EQ(Parameters(*open), (Lines{"mine"}));
  EXPECT_TRUE(other->Events().empty());
}

TEST_F(AnimationEventControlTest, AMissingAnimationOrClipIsLoggedAndNothingRegistered) {
  engine::LogCapture capture;
  control.AddAnimationEvent([] {}, "Missing");
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "动画器没有动画===Missing"));
  EXPECT_TRUE(control.animaEvents.empty());

  // This object has the control but no animation component, which is reported differently from a
  // missing clip.
  auto& bare = world.CreateSceneObject("bare").AddComponent<AnimationEventControl>();
  // Starts out non-null, so the check below proves that a failed look-up writes null instead of
  // leaving the old pointer.
  engine::AnimationClip* clip = open.get();
  EXPECT_FALSE(bare.CheckAnimatorClip("Open", clip));
  EXPECT_EQ(clip, nullptr);
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "未挂载动画器"));
  bare.ClearAnimatorEvent();  // nothing to clear
}

TEST_F(AnimationEventControlTest, KillWithCompleteEndsTheStateAtOnceMeetingItsEnd) {
  control.AddAnimationEvent([&] { calls.push_back("end"); }, "Open");
  control.Play("Open");
  Frames(1);
  // One frame has brought the state to 0.25. Completing it makes the very next frame meet the
  // event at 1, which would otherwise take three more.
  control.Kill("Open", true);
  Frames(1);
  EXPECT_EQ(calls, (Lines{"end"}));
  EXPECT_FALSE(animation.IsPlaying("Open"));

  control.Play("Open");
  Frames(1);
  // Without the second argument the state stops where it is and its end is not met. Four more
  // frames would have carried it from 0.25 past 1, yet the count stays at one.
  control.Kill("Open");
  EXPECT_FALSE(animation.IsPlaying("Open")) << "stopped";
  Frames(4);
  EXPECT_EQ(calls.size(), 1u);
}

// ---------------------------------------------------------------------------------------------------------
// The animator's event control and the animator helpers

class AnimatorControlTest : public ::testing::Test {
 protected:
  // The members are built before this body runs, so the control joins the object while the
  // animator has no controller yet. It has to look clips up when asked, not when created.
  AnimatorControlTest() {
    controller->AddState("Jump", jump);
    animator.SetRuntimeAnimatorController(controller);
  }

  engine::World world;
  std::shared_ptr<AnimationClip> jump = std::make_shared<AnimationClip>("Jump", 2);
  std::shared_ptr<engine::AnimatorController> controller =
      std::make_shared<engine::AnimatorController>("hero");
  engine::SceneObject& object = world.CreateSceneObject("hero");
  engine::Animator& animator = object.AddComponent<engine::Animator>();
  AnimatorEventControl& control = object.AddComponent<AnimatorEventControl>();
};

TEST_F(AnimatorControlTest, AddsEventsToTheControllersClipsAndTakesThemOutOnDestruction) {
  Lines calls;
  control.AddAnimatorEvent([&] { calls.push_back("land"); }, "Jump", 1.5f);
  EXPECT_EQ(Parameters(*jump), (Lines{"Jump|1.5"}));
  // The last argument is a fraction of the clip: 0.5 of 2 seconds starts it at 1, and the
  // half-second step then reaches the event at 1.5.
  control.Play("Jump", -1, 0.5f);
  world.Step(0.5f);
  EXPECT_EQ(calls, (Lines{"land"}));
  world.Destroy(control);
  world.Step(0);
  EXPECT_TRUE(jump->Events().empty());
}

TEST_F(AnimatorControlTest, AClipTheControllerLacksIsNoneAndLogged) {
  EXPECT_EQ(AnimatorExtension::GetClip(&animator, "Fly"), nullptr);
  EXPECT_EQ(AnimatorExtension::GetClip(&animator, "Jump"), jump.get());
  engine::LogCapture capture;
  control.AddAnimatorEvent([] {}, "Fly");
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "状态机没有动画===Fly"));
  // With no animator on the object the error is a different one from that for a controller lacking
  // the clip.
  auto& bare = world.CreateSceneObject("bare").AddComponent<AnimatorEventControl>();
  bare.AddAnimatorEvent([] {}, "Jump");
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "未挂载状态机"));
}

// The time is in seconds; the normalized value is the fraction of the two-second clip at which the
// state should begin.
struct InnerPlayCase {
  float time;
  float normalized;
};

class AnimatorInnerPlay : public AnimatorControlTest, public ::testing::WithParamInterface<InnerPlayCase> {};

TEST_P(AnimatorInnerPlay, StartsAtTheTimeOverTheLengthClamped) {
  AnimatorExtension::PlayWithTime(&animator, "Jump", GetParam().time);
  // An update by 0 enters the requested state without moving it on, so the time read below is the
  // starting one.
  animator.Update(0);
  EXPECT_EQ(animator.GetCurrentAnimatorStateInfo(0).name, "Jump");
  EXPECT_FLOAT_EQ(animator.GetCurrentAnimatorStateInfo(0).normalizedTime, GetParam().normalized);
}

// With a length of 2, 3 / 2 = 1.5 is cut to 1, -1 / 2 is raised to 0, and 1 / 2 stays 0.5. NaN
// must become 0, and since its ordered comparisons are all false, a plain two-sided clamp would
// let it through.
INSTANTIATE_TEST_SUITE_P(Times, AnimatorInnerPlay,
                         ::testing::Values(InnerPlayCase{3, 1}, InnerPlayCase{-1, 0}, InnerPlayCase{1, 0.5f},
                                           InnerPlayCase{NAN, 0}));

// ---------------------------------------------------------------------------------------------------------
// The legacy animation helpers and the director

class LegacyHelpersTest : public AnimationEventControlTest {};

TEST_F(LegacyHelpersTest, PauseResumesAtSpeedOneAndEmptyNamesMeanTheDefaultClip) {
  AnimatorExtension::SetSpeed(&animation, "Open", 0.5f);
  // Resuming sets the speed to 1 and does not bring back an earlier one: the 0.5 set above is
  // lost, so a caller who wants it must set it again.
  AnimatorExtension::Pause(&animation, "Open", false);
  EXPECT_EQ(AnimatorExtension::GetSpeed(&animation, "Open"), 1);
  AnimatorExtension::Pause(&animation, "Open", true);
  EXPECT_EQ(AnimatorExtension::GetSpeed(&animation, "Open"), 0);
  EXPECT_THROW(AnimatorExtension::GetSpeed(&animation, "Missing"), std::invalid_argument);

  // The fixture adds the clip under a name but makes none the default, so an empty name finds
  // nothing until SetClip. An unknown name throws in GetSpeed, while this look-up gives null.
  EXPECT_EQ(AnimatorExtension::GetState(&animation, ""), nullptr) << "no default clip yet";
  animation.SetClip(open);
  EXPECT_EQ(AnimatorExtension::GetState(&animation, ""), animation.GetState("Open"));
  AnimatorExtension::Kill(&animation, "");
  EXPECT_EQ(animation.GetState("Open")->Time(), 1) << "put at its end";
  EXPECT_EQ(AnimationExtensions::GetClipNameList(&animation), (Lines{"Open"}));
}

TEST_F(LegacyHelpersTest, PlayWithTimeNeedsTheClipAndStartsThere) {
  animation.AddClip(std::make_shared<AnimationClip>("Close", 1), "Close");
  AnimatorExtension::PlayWithTime(&animation, "Missing", 0.5f);
  // The helper is overloaded for animators and animations, so a bare nullptr would be ambiguous;
  // the cast picks the overload.
  AnimatorExtension::PlayWithTime(static_cast<engine::Animation*>(nullptr), "Open", 0.5f);
  EXPECT_FALSE(animation.IsPlaying());
  // Started first, so that the next call has a playing clip to replace.
  AnimatorExtension::PlayWithTime(&animation, "Close");
  AnimatorExtension::PlayWithTime(&animation, "Open", 0.5f);
  EXPECT_FALSE(animation.IsPlaying("Close"));
  EXPECT_EQ(animation.GetState("Open")->Time(), 0.5f);
  EXPECT_EQ(AnimationExtensions::GetClipNameList(&animation), (Lines{"Open", "Close"}));
}

TEST(DirectorHelpersTest, PlayFromStartSecondsRestartsTheDirectorThere) {
  engine::World world;
  auto& director = world.CreateSceneObject("intro").AddComponent<engine::PlayableDirector>();
  director.SetPlayableAsset(std::make_shared<engine::TimelineAsset>("intro", 10));
  world.Step(1);
  // Pausing first gives both checks a meaning: the call has to set the time to 4 and also bring
  // the state back to Playing.
  director.Pause();
  AnimatorExtension::PlayFromStartSeconds(&director, 4);
  EXPECT_EQ(director.Time(), 4);
  EXPECT_EQ(director.State(), engine::PlayState::Playing);
  engine::LogCapture capture;
  AnimatorExtension::PlayFromStartSeconds(nullptr, 4);
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "the timeline director is missing"));
}

// ---------------------------------------------------------------------------------------------------------
// Callbacks of authored events

TEST_F(AnimationEventControlTest, WithCallbackReplacesByNameAndAuthoredEventsInvokeThem) {
  // The component has to be there before WithCallback is called, since on an object without it
  // nothing is registered.
  auto& calls_ = object.AddComponent<CallFromAnim>();
  engine::Animation* chained =
      AnimationExtensions::WithCallback(&animation, [&] { calls.push_back("old default"); });
  // A callback given without a name is filed under "default", so this one takes the place of the
  // one before. Three registrations thus leave two entries.
  chained = AnimationExtensions::WithCallback(chained, [&] { calls.push_back("default"); });
  AnimationExtensions::WithCallback(chained, "hit", [&] { calls.push_back("hit"); });
  EXPECT_EQ(chained, &animation);
  EXPECT_EQ(calls_.Callbacks.size(), 2u);
  // This replaces the fixture's authored event. Each event names the component's method, and its
  // parameter picks the callback; "none" has no callback and is passed over.
  open->SetEvents(
      {{"InvokeFromAnim", 0, "hit"}, {"InvokeFromAnim", 0.25f, "default"}, {"InvokeFromAnim", 0.5f, "none"}});
  animation.Play("Open");
  // The first step covers 0 to 0.25 with both ends, so "hit" and "default" run in it; the second
  // meets "none" at 0.5.
  world.Step(0.25f);
  world.Step(0.25f);
  EXPECT_EQ(calls, (Lines{"hit", "default"}));
}

TEST_F(AnimatorControlTest, WithCallbackOnAnObjectWithoutCallFromAnimRegistersNothing) {
  // The pointer passed in comes back even when nothing could be registered, so a chain of calls
  // goes on.
  EXPECT_EQ(AnimationExtensions::WithCallback(&animator, "x", [] {}), &animator);
  EXPECT_THROW(AnimationExtensions::WithCallback(static_cast<engine::Animator*>(nullptr), [] {}),
               std::invalid_argument);
}

// ---------------------------------------------------------------------------------------------------------
// Skeletal sequences

std::shared_ptr<engine::SkeletonData> Dragon() {
  // The tests below step by these lengths, so changing one shifts the moments at which they expect
  // the next entry.
  auto data = std::make_shared<engine::SkeletonData>("dragon");
  data->AddAnimation("rise", 0.5f);
  data->AddAnimation("roar", 1);
  data->AddAnimation("idle", 0.5f);
  data->AddAnimation("dizziness", 1);
  return data;
}

class RigAnimatorTest : public ::testing::Test {
 protected:
  // The dragon with its skeleton first, so that the skeleton is loaded when the sequence starts.
  RigAnimator& MakeRig(std::vector<AnimationData> sequence, bool withData = true) {
    engine::SceneObject& object = world.CreateSceneObject("dragon");
    // On an active object the rig would start as soon as it was added, with its sequence still
    // empty. Held inactive, it starts at the activation below, once everything is set.
    object.SetActive(false);
    skeleton = &object.AddComponent<engine::UiSkeletalAnimation>();
    if (withData) skeleton->SetSkeletonDataAsset(Dragon());
    RigAnimator& rig = object.AddComponent<RigAnimator>();
    rig.animationSequence = std::move(sequence);
    object.SetActive(true);
    return rig;
  }
  // Both pointers are followed unchecked, so this needs an entry on track 0 and cannot be used on
  // a rig made without data.
  std::string Playing() const { return skeleton->AnimationState()->GetCurrent(0)->AnimationName(); }

  engine::World world;
  engine::UiSkeletalAnimation* skeleton = nullptr;
};

TEST_F(RigAnimatorTest, PlaysEachEntryOnceAndKeepsTheLastOneLooping) {
  engine::LogCapture capture;
  // At speed 1 "rise" lasts 0.5 seconds; "roar" is 1 long but runs at speed 2, so it also lasts
  // 0.5. The changes therefore fall at 0.5 and 1, and "idle" completes its first round at 1.5,
  // when the end is logged.
  RigAnimator& rig = MakeRig({{"rise", true, 1, true}, {"roar", true, 2, true}, {"idle", true, 1, true}});
  EXPECT_EQ(rig.skeletonAnimation.Get(), skeleton) << "taken from its own object";
  EXPECT_EQ(Playing(), "rise");
  world.Step(0.5f);
  EXPECT_EQ(Playing(), "roar");
  EXPECT_FLOAT_EQ(skeleton->AnimationState()->GetCurrent(0)->TimeScale(), 2);
  world.Step(0.25f);
  EXPECT_EQ(Playing(), "roar");
  world.Step(0.25f);
  EXPECT_EQ(Playing(), "idle");
  EXPECT_FALSE(capture.Contains("Animation sequence finished."));
  world.Step(0.5f);
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Info, "Animation sequence finished."));
  // The entry's address is kept because its name alone could not tell a loop from a restart.
  engine::TrackEntry* last = skeleton->AnimationState()->GetCurrent(0);
  world.Step(0.5f);
  EXPECT_EQ(skeleton->AnimationState()->GetCurrent(0), last) << "looping on";
  // The index points to the entry to play next, so 3 after three entries means none is left.
  EXPECT_EQ(rig.currentAnimationIndex, 3);
}

TEST_F(RigAnimatorTest, AnEntryWithoutTweenStartsWithoutAMixAndEnablingStartsAgain) {
  RigAnimator& rig = MakeRig({{"rise", false, 1, true}, {"roar", false, 1, false}});
  world.Step(0.5f);
  engine::TrackEntry* roar = skeleton->AnimationState()->GetCurrent(0);
  EXPECT_EQ(roar->AnimationName(), "roar");
  EXPECT_EQ(roar->MixDuration(), 0);
  EXPECT_EQ(roar->MixingFrom(), nullptr) << "the track was cleared first";
  // Enabling again rewinds the sequence: the index goes back to 0, and starting "rise" moves it to
  // 1.
  rig.SetEnabled(false);
  rig.SetEnabled(true);
  EXPECT_EQ(Playing(), "rise");
  EXPECT_EQ(rig.currentAnimationIndex, 1);
}

TEST_F(RigAnimatorTest, WithoutALoadedSkeletonNothingPlaysAndWithoutOneItIsLogged) {
  // The skeleton component is there but has no data, hence no animation state. The rig then leaves
  // its index at 0 and does not throw.
  RigAnimator& rig = MakeRig({{"rise", false, 1, true}}, false);
  EXPECT_EQ(rig.currentAnimationIndex, 0);
  EXPECT_EQ(skeleton->AnimationState(), nullptr);

  engine::LogCapture capture;
  RigAnimator& lone = world.CreateSceneObject("lone").AddComponent<RigAnimator>();
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "no skeletal animation is assigned"));
  EXPECT_EQ(lone.currentAnimationIndex, 0);
}

TEST_F(RigAnimatorTest, ADestroyedRigIsNotCalledBackByItsEntries) {
  RigAnimator& rig = MakeRig({{"rise", true, 1, false}, {"roar", false, 1, false}});
  // Only the rig goes; the skeleton stays and plays on. "rise" ends at 0.5, where a callback still
  // attached would start "roar".
  world.Destroy(rig);
  world.Step(0);
  world.Step(0.5f);
  EXPECT_EQ(Playing(), "rise");
}

TEST(MagicRigTest, PlaysItsAnimationWhenShownAndNothingWithoutAName) {
  engine::World world;
  engine::SceneObject& object = world.CreateSceneObject("star");
  auto& skeleton = object.AddComponent<engine::SceneSkeletalAnimation>();
  // The data is set before the rig is added, because on an active object the rig plays at once.
  skeleton.SetSkeletonDataAsset(Dragon());
  auto& rig = object.AddComponent<MagicRig>();
  ASSERT_NE(skeleton.AnimationState()->GetCurrent(0), nullptr);
  EXPECT_EQ(skeleton.AnimationState()->GetCurrent(0)->AnimationName(), "dizziness");
  EXPECT_FALSE(skeleton.AnimationState()->GetCurrent(0)->Loop());
  world.Step(1);
  object.SetActive(false);
  object.SetActive(true);
  EXPECT_FLOAT_EQ(skeleton.AnimationState()->GetCurrent(0)->TrackTime(), 0) << "from the start";

  // The track is emptied first, so finding it still empty afterwards shows that the call played
  // nothing.
  skeleton.AnimationState()->ClearTrack(0);
  rig.animationName.clear();
  rig.PlayAnimationFromStart();
  EXPECT_EQ(skeleton.AnimationState()->GetCurrent(0), nullptr);
}

// ---------------------------------------------------------------------------------------------------------
// The state that destroys its object

TEST(DestroyOnExitTest, DestroysTheAnimatorsObjectAfterTheStatesLength) {
  engine::World world;
  auto controller = std::make_shared<engine::AnimatorController>("burst");
  // The behaviour belongs to the state, and it is the object of the animator running that state
  // that gets destroyed.
  controller->AddState("Burst", std::make_shared<AnimationClip>("burst", 0.5f)).AddBehaviour<DestroyOnExit>();
  engine::SceneObject& object = world.CreateSceneObject("burst");
  object.AddComponent<engine::Animator>().SetRuntimeAnimatorController(controller);
  // This reference turns false once its object is destroyed, so it can still be asked afterwards,
  // unlike the plain one above.
  const engine::Ref<engine::SceneObject> ref(&object);
  world.Step(0.25f);  // enters the state
  // Time counts from entering the state: 0.25 of its 0.5 seconds have passed here, and the step
  // after the check completes them, when the world has run for 0.75.
  world.Step(0.25f);
  EXPECT_TRUE(ref);
  world.Step(0.25f);
  EXPECT_FALSE(ref);
}

}  // namespace
