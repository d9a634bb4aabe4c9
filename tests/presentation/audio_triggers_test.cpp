// Audio triggers: sound records played through the audio service, at lifecycle moments and by key.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/animation/animation.h"
#include "engine/world.h"
#include "presentation/audio/animation_audio_play_tool.h"
#include "presentation/audio/audio_play.h"
#include "presentation/audio/audio_play_tool.h"
#include "recording_audio.h"

namespace {

using Lines = std::vector<std::string>;
using presentationtest::InstalledAudio;

// The fields are the sound's name, its volume, its delay and whether to stop it before playing.
// The last one picks the service call, and stopping passes on the name alone.
TEST(AudioPlayTest, ReachesTheServiceAsPlayOrPlayWithStopBeforeWithItsVolumeAndDelay) {
  InstalledAudio installed;
  AudioPlay plain{"hit", 0.5f, 0.25f};
  AudioPlay stopping{"boom", 0.75f, 1, true};
  plain.Play();
  stopping.Play();
  plain.Stop();
  EXPECT_EQ(installed.audio->calls,
            (Lines{"PlaySound hit 0.5 0.25", "PlaySoundNeedStopBefore boom 0.75 1", "StopSound hit"}));
}

TEST(AudioPlayTest, TheMuteSwitchStopsPlayingButNotStoppingAndNoServiceDropsBoth) {
  {
    // The installed service lasts as long as this block, which is what leaves none for the calls
    // after it.
    InstalledAudio installed;
    AudioPlay::SetCanPlayAudio(false);
    AudioPlay sound{"hit"};
    sound.Play();
    sound.Stop();
    EXPECT_EQ(installed.audio->calls, (Lines{"StopSound hit"}));
  }
  // If a service were still there, the two calls below would prove nothing about its absence.
  ASSERT_EQ(ILuaAudioManager::Instance, nullptr);
  AudioPlay{"hit"}.Play();  // before the Lua side is up: dropped
  AudioPlay{"hit"}.Stop();
}

struct TimingCase {
  const char* name;
  AudioPlayTool::AudioPlayTiming timing;
  Lines expected;  // after creation, the first frame, and a deactivation and reactivation
};

class AudioPlayToolTiming : public ::testing::TestWithParam<TimingCase> {};

// The markers "created" and "first frame" go into the same list as the service's calls, so the
// order of the list shows when each sound was played.
TEST_P(AudioPlayToolTiming, PlaysAtItsMoment) {
  InstalledAudio installed;
  engine::World world;
  engine::SceneObject& object = world.CreateSceneObject("chest");
  // Kept inactive until the fields are set; otherwise the creation and enabling moments would pass
  // before the timing was chosen.
  object.SetActive(false);
  auto& tool = object.AddComponent<AudioPlayTool>();
  tool.AudioPlay.AudioEvent = "open";
  tool.Timing = GetParam().timing;
  object.SetActive(true);
  installed.audio->calls.push_back("created");
  world.Step(0.1f);
  installed.audio->calls.push_back("first frame");
  object.SetActive(false);
  object.SetActive(true);
  EXPECT_EQ(installed.audio->calls, GetParam().expected);
}

// Reactivating the object plays the sound again only for WhenEnabled. The other two moments come
// once in the object's life, so their lists end at "first frame".
INSTANTIATE_TEST_SUITE_P(
    Timings, AudioPlayToolTiming,
    ::testing::Values(TimingCase{"OnCreation",
                                 AudioPlayTool::AudioPlayTiming::OnCreation,
                                 {"PlaySound open 1 0", "created", "first frame"}},
                      TimingCase{"BeforeFirstFrame",
                                 AudioPlayTool::AudioPlayTiming::BeforeFirstFrame,
                                 {"created", "PlaySound open 1 0", "first frame"}},
                      TimingCase{"WhenEnabled",
                                 AudioPlayTool::AudioPlayTiming::WhenEnabled,
                                 {"PlaySound open 1 0", "created", "first frame", "PlaySound open 1 0"}}),
    [](const ::testing::TestParamInfo<TimingCase>& info) { return std::string(info.param.name); });

TEST(AudioPlayToolTest, MutedItPlaysNothingWhenEnabledAndStillStopsWhenDisabled) {
  InstalledAudio installed;
  AudioPlay::SetCanPlayAudio(false);
  engine::World world;
  engine::SceneObject& object = world.CreateSceneObject("chest");
  object.SetActive(false);
  auto& tool = object.AddComponent<AudioPlayTool>();
  tool.AudioPlay.AudioEvent = "hum";
  tool.Timing = AudioPlayTool::AudioPlayTiming::WhenEnabled;
  // Stopping on disable is separate from the timing and passes the mute switch, so the stop is
  // sent although no sound was played.
  tool.OnDisableStop = true;
  object.SetActive(true);
  object.SetActive(false);
  EXPECT_EQ(installed.audio->calls, (Lines{"StopSound hum"}));
}

class AnimationAudioPlayToolTest : public ::testing::Test {
 protected:
  // Each key equals its sound's name, and the list's order is the order in which the sounds play.
  // The list is filled after the component is added, which works because it is not read until the
  // first use.
  AnimationAudioPlayToolTest() {
    for (const char* key : {"hit", "swoosh", "boom"}) tool.AudioConfigData.push_back({key, AudioPlay{key}});
  }

  InstalledAudio installed;
  engine::World world;
  engine::SceneObject& object = world.CreateSceneObject("sword");
  AnimationAudioPlayTool& tool = object.AddComponent<AnimationAudioPlayTool>();
};

TEST_F(AnimationAudioPlayToolTest, ExcludedKeysAreTheExactPiecesBetweenCommas) {
  tool.PlayAllAudioWithExclude("hit,swoosh");
  EXPECT_EQ(installed.audio->calls, (Lines{"PlaySound boom 1 0"}));
  installed.audio->calls.clear();
  // The pieces are not trimmed: the second one is " swoosh" with its leading space, which matches
  // no key, so that sound is played after all.
  tool.PlayAllAudioWithExclude("hit, swoosh");
  EXPECT_EQ(installed.audio->calls, (Lines{"PlaySound swoosh 1 0", "PlaySound boom 1 0"}));
  installed.audio->calls.clear();
  tool.PlayAllAudio();
  EXPECT_EQ(installed.audio->calls,
            (Lines{"PlaySound hit 1 0", "PlaySound swoosh 1 0", "PlaySound boom 1 0"}));
}

TEST_F(AnimationAudioPlayToolTest, AKeyOutsideTheListPlaysNothingAndTheMapIsBuiltOnce) {
  // This first call builds the map from the three records, even though its own key is not found.
  // The record added next comes too late to be seen.
  tool.AnimationPlayAudio("thud");
  EXPECT_TRUE(installed.audio->calls.empty());
  tool.AudioConfigData.push_back({"thud", AudioPlay{"thud"}});
  tool.AnimationPlayAudio("thud");
  EXPECT_TRUE(installed.audio->calls.empty()) << "the list is read on the first use only";
  tool.AnimationPlayAudio("swoosh");
  EXPECT_EQ(installed.audio->calls, (Lines{"PlaySound swoosh 1 0"}));
}

TEST_F(AnimationAudioPlayToolTest, ARepeatedOrMissingKeyFailsToBuild) {
  tool.AudioConfigData.push_back({"hit", AudioPlay{"again"}});
  EXPECT_THROW(tool.PlayAllAudio(), std::invalid_argument);
  // With its key emptied, the added record no longer repeats "hit", so the second failure comes
  // from the missing key. The failed first attempt left no map behind: the list is read again, and
  // even the valid key "hit" cannot be played.
  tool.AudioConfigData.back().Key.clear();
  EXPECT_THROW(tool.AnimationPlayAudio("hit"), std::invalid_argument);
  EXPECT_TRUE(installed.audio->calls.empty());
}

TEST_F(AnimationAudioPlayToolTest, AnimationEventsNameItsOperations) {
  auto clip = std::make_shared<engine::AnimationClip>("Swing", 1);
  // An event's function name selects the tool's method and its string parameter is the argument.
  // The single half-second step below meets both events, the second of which leaves only "swoosh"
  // to play.
  clip->SetEvents({{"AnimationPlayAudio", 0, "hit"}, {"PlayAllAudioWithExclude", 0.5f, "hit,boom"}});
  auto& animation = object.AddComponent<engine::Animation>();
  animation.AddClip(clip, "Swing");
  animation.Play("Swing");
  world.Step(0.5f);
  EXPECT_EQ(installed.audio->calls, (Lines{"PlaySound hit 1 0", "PlaySound swoosh 1 0"}));
}

}  // namespace
