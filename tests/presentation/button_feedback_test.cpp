// Button feedback: the press and release motions with the house values, the click sound's moments, the
// reset-and-press, and the tools on their event trigger.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/ui/button.h"
#include "engine/ui/event_data.h"
#include "engine/ui/event_system.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/resources.h"
#include "presentation/my_button_config.h"
#include "presentation/my_button_offset.h"
#include "presentation/my_button_scale.h"
#include "presentation/my_button_tween.h"
#include "recording_audio.h"
#include "tween/position_tweener.h"
#include "tween/scale_tweener.h"
#include "tween/stepping_world.h"

namespace {

using engine::Vector3;

// For poses caught in mid-motion, where interpolation may round. Poses at the end of a motion are
// mostly compared exactly.
void ExpectNear(Vector3 actual, Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f);
  EXPECT_NEAR(actual.y, expected.y, 1e-4f);
  EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

class ButtonFeedbackTest : public tweentest::SteppingWorld {
 protected:
  // The configuration is registered before any feedback component exists, so each finds it when it
  // starts. The position set here is the rest pose the tests measure from.
  ButtonFeedbackTest() {
    engine::Resources::Add(MyButtonConfig::kCommonConfigName, config);
    transform.SetLocalPosition({10, 20, 0});
  }
  // Resources are shared beyond this fixture, so the asset is taken out again to keep it from the
  // next test.
  ~ButtonFeedbackTest() override { engine::Resources::Remove(MyButtonConfig::kCommonConfigName); }

  // The taps a pointer makes: the event system sends down, up, and a click only when released on the
  // element it was pressed on.
  void Down(MyButtonTween& tween) { tween.OnPointerDown(pointer); }
  void Up(MyButtonTween& tween) { tween.OnPointerUp(pointer); }
  void Click(MyButtonTween& tween) { tween.OnPointerClick(pointer); }

  // A configuration asset holding the constructor defaults.
  std::shared_ptr<MyButtonConfig> config = std::make_shared<MyButtonConfig>();
  presentationtest::InstalledAudio installed;
  // The recorder's own list, so clearing it here discards what was recorded so far.
  std::vector<std::string>& sounds = installed.audio->calls;
  engine::SceneObject& buttonObject = world.CreateSceneObject("button");
  engine::Transform& transform = buttonObject.GetTransform();
  engine::Button& button = buttonObject.AddComponent<engine::Button>();
  engine::PointerEventData pointer;
};

TEST_F(ButtonFeedbackTest, PressMovesDownAndGrowsWithTheHouseValuesAndReleaseReturns) {
  MyButtonTween& feedback = buttonObject.AddComponent<MyButtonTween>();
  world.Step(0.05f);  // its start
  Down(feedback);
  // The press takes 0.1 seconds and moves down by 5. Easing in and out is symmetric, so at 0.05
  // exactly half is done: 20 - 2.5 = 17.5.
  world.Step(0.05f);
  ExpectNear(transform.LocalPosition(), {10, 17.5f, 0});
  world.Step(0.05f);
  EXPECT_EQ(transform.LocalPosition(), (Vector3{10, 15, 0}));
  EXPECT_EQ(transform.LocalScale(), (Vector3{1.1f, 1.1f, 1.1f}));
  EXPECT_EQ(feedback._tweenPosition.Get(), buttonObject.GetComponent<tween::PositionTweener>());
  EXPECT_EQ(feedback._tweenPosition->method, tween::PropertyTweener::Method::EaseInOut);
  Up(feedback);
  // Longer than the 0.1 seconds of the motion, so the return is complete and can be compared
  // exactly.
  Run(0.125f);
  EXPECT_EQ(transform.LocalPosition(), (Vector3{10, 20, 0}));
  EXPECT_EQ(transform.LocalScale(), Vector3::One());
}

TEST_F(ButtonFeedbackTest, ANonInteractableButtonReleasesExactlyToItsRestPose) {
  // The default hover values would not show whether hover is added on release, so both are given
  // visible ones before the component is created.
  config->offsetHover = {0, 2, 0};
  config->scaleHover = {1.05f, 1.05f, 1};
  MyButtonTween& feedback = buttonObject.AddComponent<MyButtonTween>();
  Down(feedback);
  Run(0.125f);
  // Switched off between press and release: the button still has to come back, but without the
  // hover offset.
  button.SetInteractable(false);
  Up(feedback);
  Run(0.125f);
  EXPECT_EQ(transform.LocalPosition(), (Vector3{10, 20, 0})) << "hover is not added";
  EXPECT_EQ(transform.LocalScale(), Vector3::One());

  button.SetInteractable(true);
  // Press and release follow with no frame between them, and the motion still ends at the rest
  // pose plus hover: 20 + 2 = 22.
  Down(feedback);
  Up(feedback);
  Run(0.125f);
  ExpectNear(transform.LocalPosition(), {10, 22, 0});
  ExpectNear(transform.LocalScale(), {1.05f, 1.05f, 1});
}

TEST_F(ButtonFeedbackTest, TheClickSoundPlaysAtItsMoment) {
  using Timing = MyButtonTween::ClickSoundTiming;
  // The two counts are totals for one tap: after the press alone, and after the release with its
  // click, if there is one.
  struct Case {
    Timing timing;
    bool releasedOnTheButton;  // else dragged off before release: no click
    std::size_t afterDown;
    std::size_t afterTap;
  };
  const Case cases[] = {
      {Timing::Press, true, 1, 1},    {Timing::Press, false, 1, 1}, {Timing::UnPress, true, 0, 1},
      {Timing::UnPress, false, 0, 1}, {Timing::Click, true, 0, 1},  {Timing::Click, false, 0, 0},
      {Timing::None, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.timing)
                                    << (c.releasedOnTheButton ? " tap" : " off"));
    sounds.clear();
    // Each case gets an object of its own, so no press state carries over from the one before.
    MyButtonTween& feedback = world.CreateSceneObject("b").AddComponent<MyButtonTween>();
    feedback.clickSoundTiming = c.timing;
    Down(feedback);
    EXPECT_EQ(sounds.size(), c.afterDown);
    Up(feedback);
    if (c.releasedOnTheButton) Click(feedback);
    // An assertion and not an expectation, because the element read below exists only if the count
    // is right.
    ASSERT_EQ(sounds.size(), c.afterTap);
    if (c.afterTap > 0) {
      EXPECT_EQ(sounds[0], "PlaySound ui_click_normal 1 0");
    }
  }

  // Without the Lua side's audio service the sound is skipped, and the press goes on.
  sounds.clear();
  // Clearing the instance takes the service away, while the recorder's list can still be read
  // through the fixture.
  ILuaAudioManager::Instance.reset();
  MyButtonTween& silent = world.CreateSceneObject("silent").AddComponent<MyButtonTween>();
  Down(silent);
  EXPECT_TRUE(silent.isPressed);
  EXPECT_TRUE(sounds.empty());
}

// The event system delivers the pointer's events: no click for a press dragged off the button.
TEST_F(ButtonFeedbackTest, ThroughTheEventSystemAPressDraggedOffClicksNot) {
  // The raycast needs a rectangle and a graphic to hit; the assertion below makes sure the pointer
  // really lands on the button.
  buttonObject.AddComponent<engine::RectTransform>();
  buttonObject.AddComponent<engine::Image>();
  MyButtonTween& feedback = buttonObject.AddComponent<MyButtonTween>();
  feedback.clickSoundTiming = MyButtonTween::ClickSoundTiming::Click;
  engine::EventSystem& events = engine::EventSystem::Of(world);
  const engine::Vector2 on{10, 20};
  const engine::Vector2 off{400, 400};
  ASSERT_EQ(events.Raycast(on), &buttonObject);

  events.Tap(on);
  EXPECT_EQ(sounds.size(), 1u);
  events.PointerDown(0, on);
  EXPECT_TRUE(buttonObject.GetComponent<tween::PositionTweener>()->Enabled()) << "pressed";
  events.PointerMove(0, off);
  // The release goes to the element that was pressed, even with the pointer elsewhere, so the
  // button returns to rest. Only the click is withheld.
  events.PointerUp(0, off);
  EXPECT_EQ(sounds.size(), 1u) << "dragged off: no click";
  Run(0.25f);
  EXPECT_EQ(transform.LocalPosition(), (Vector3{10, 20, 0})) << "released all the same";

  // The offset tool follows the same pointer through the trigger it adds at start.
  MyButtonOffset& offset = buttonObject.AddComponent<MyButtonOffset>();
  // The offset lies along z, which the feedback above does not move, so a z of 7 can come only
  // from this tool.
  offset.pressed = {0, 0, 7};
  world.Step(0.05f);
  events.PointerDown(0, on);
  Run(0.25f);
  EXPECT_EQ(transform.LocalPosition().z, 7);
  events.PointerUp(0, on);
  Run(0.25f);
  EXPECT_EQ(transform.LocalPosition().z, 0);
}

TEST_F(ButtonFeedbackTest, ResetAndPressRestartsThePressFromTheRestPose) {
  MyButtonTween& feedback = buttonObject.AddComponent<MyButtonTween>();
  Down(feedback);
  world.Step(0.05f);
  ExpectNear(transform.LocalPosition(), {10, 17.5f, 0});
  // Cleared so that a sound made by the press does not count against the reset.
  sounds.clear();
  feedback.ResetAndPress();
  EXPECT_EQ(transform.LocalPosition(), (Vector3{10, 20, 0})) << "snapped back at once";
  EXPECT_EQ(transform.LocalScale(), Vector3::One());
  // Starting from rest, half the press gives 17.5 again. Had it gone on from 17.5 towards 15, this
  // would be 16.25.
  world.Step(0.05f);
  ExpectNear(transform.LocalPosition(), {10, 17.5f, 0});  // the whole press again
  EXPECT_TRUE(sounds.empty());
}

TEST_F(ButtonFeedbackTest, ADisabledButtonMovesNothing) {
  MyButtonTween& feedback = buttonObject.AddComponent<MyButtonTween>();
  feedback.SetEnabled(false);
  // A disabled component does not even start: no tweener is created, and the started flag stays
  // false.
  feedback.OnPress(true);
  feedback.ResetAndPress();
  Run(0.25f);
  EXPECT_EQ(transform.LocalPosition(), (Vector3{10, 20, 0}));
  EXPECT_EQ(buttonObject.GetComponent<tween::PositionTweener>(), nullptr);
  EXPECT_FALSE(feedback.mStarted);
}

TEST_F(ButtonFeedbackTest, TheFirstPressRecapturesTheRestPositionOnce) {
  MyButtonTween& feedback = buttonObject.AddComponent<MyButtonTween>();
  world.Step(0.05f);
  EXPECT_TRUE(feedback.mStarted);
  transform.SetLocalPosition({0, 100, 0});  // a layout moved it after start
  // The first press takes the present position as the rest pose, so the release returns to 100 and
  // not to the 20 seen at start.
  Down(feedback);
  Up(feedback);
  Run(0.25f);
  EXPECT_EQ(transform.LocalPosition(), (Vector3{0, 100, 0}));
  // This later move is not taken over. The second press still starts from the captured pose and
  // ends at 100 - 5 = 95.
  transform.SetLocalPosition({50, 50, 0});
  Down(feedback);
  Run(0.25f);
  EXPECT_EQ(transform.LocalPosition(), (Vector3{0, 95, 0})) << "from the pose of the first press";
}

TEST_F(ButtonFeedbackTest, EditorRecordsServeWithoutTheCommonConfigurationAndAPressBeforeStartStartsIt) {
  engine::SceneObject& icon = world.CreateSceneObject("icon", &buttonObject);
  MyButtonTween& feedback = buttonObject.AddComponent<MyButtonTween>();
  feedback.useCommonConfig = false;
  feedback.tweenTarget = &icon.GetTransform();
  // The second vector is the pressed offset, and the 0 after it is the duration, which is why the
  // icon stands at 3 with no frame stepped.
  feedback.offsetConfig = {{0, 0, 0}, {3, 0, 0}, 0, engine::AnimationCurve::StraightRamp()};
  feedback.openTweenScale = false;
  feedback.OnPress(true);  // before its first frame
  EXPECT_TRUE(feedback.mStarted);
  EXPECT_EQ(feedback.monitoringButton.Get(), &button);
  EXPECT_EQ(icon.GetTransform().LocalPosition(), (Vector3{3, 0, 0}));
  EXPECT_EQ(icon.GetTransform().LocalScale(), Vector3::One());
  EXPECT_EQ(transform.LocalPosition(), (Vector3{10, 20, 0}));
}

TEST_F(ButtonFeedbackTest, WithoutTheConfigurationAssetTheDefaultsServeAfterOneWarning) {
  // Removed before the component is created, so it finds no asset. The built-in defaults give the
  // same pressed position of 15 as the fixture's configuration.
  engine::Resources::Remove(MyButtonConfig::kCommonConfigName);
  engine::LogCapture log;
  MyButtonTween& feedback = buttonObject.AddComponent<MyButtonTween>();
  Down(feedback);
  Run(0.25f);
  EXPECT_EQ(transform.LocalPosition(), (Vector3{10, 15, 0}));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "MyButtonCommonConfig"));
}

TEST_F(ButtonFeedbackTest, TheOffsetToolJumpsAtOnceThroughItsEventTrigger) {
  MyButtonOffset& offset = buttonObject.AddComponent<MyButtonOffset>();
  // One frame lets the tool start, and that is when it adds its event trigger.
  world.Step(0.05f);
  auto* trigger = buttonObject.GetComponent<engine::EventTrigger>();
  ASSERT_NE(trigger, nullptr);
  EXPECT_EQ(offset.eventTrigger.Get(), trigger);
  ASSERT_EQ(trigger->triggers.size(), 2u);
  EXPECT_EQ(trigger->triggers[0].eventID, engine::EventTriggerType::PointerDown);
  EXPECT_EQ(trigger->triggers[1].eventID, engine::EventTriggerType::PointerUp);
  trigger->OnPointerDown(pointer);
  EXPECT_EQ(transform.LocalPosition(), (Vector3{10, 15, 0})) << "duration 0: at once";
  trigger->OnPointerUp(pointer);
  EXPECT_EQ(transform.LocalPosition(), (Vector3{10, 20, 0}));
  // A second call finds the trigger already on the object and adds no other.
  offset.InitEventTrigger();
  EXPECT_EQ(buttonObject.GetComponents<engine::EventTrigger>().size(), 1u) << "added once";
}

TEST_F(ButtonFeedbackTest, TheScaleToolRestoresItsRestScaleWhenDisabledMidPress) {
  MyButtonScale& scale = buttonObject.AddComponent<MyButtonScale>();
  // Slow enough to be interrupted: after half a second the scale is on its way to 1.1 but not
  // there yet.
  scale.duration = 1;
  scale.OnPress(true);
  world.Step(0.5f);
  EXPECT_GT(transform.LocalScale().x, 1.01f);
  // Disabling puts the rest scale back at once and switches the tweener off. Left running, it
  // would go on writing the pressed scale over the restored one.
  scale.SetEnabled(false);
  EXPECT_EQ(transform.LocalScale(), Vector3::One());
  EXPECT_FALSE(buttonObject.GetComponent<tween::ScaleTweener>()->Enabled());
  Run(1);
  EXPECT_EQ(transform.LocalScale(), Vector3::One());
  // The tweener is kept for reuse, so the later press is checked against this same one, which must
  // stay switched off.
  tween::ScaleTweener* stopped = buttonObject.GetComponent<tween::ScaleTweener>();
  scale.OnPress(true);
  EXPECT_EQ(buttonObject.GetComponents<tween::ScaleTweener>().size(), 1u) << "no second tweener";
  EXPECT_EQ(buttonObject.GetComponent<tween::ScaleTweener>(), stopped);
  EXPECT_FALSE(stopped->Enabled()) << "a disabled tool moves nothing";
  Run(1);
  EXPECT_EQ(transform.LocalScale(), Vector3::One());
}

TEST_F(ButtonFeedbackTest, ToolsTakeTheCommonCurveTheirOwnDurationAndTheirTimeScaleFlag) {
  // A curve that is already at its end halfway.
  config->offsetAnimationCurve = engine::AnimationCurve{{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 1, 0, 0}};
  // After half of the tool's own 1 second the curve has reached its end. With 5 seconds the press
  // would be only a tenth through and not yet at 15.
  config->offsetDuration = 5;  // not the tools'
  MyButtonOffset& offset = buttonObject.AddComponent<MyButtonOffset>();
  offset.duration = 1;
  offset.useTimeScale = false;
  // With the time scale at 0, only a tween that ignores it can move, so reaching 15 proves that
  // the flag was passed on.
  world.Time().SetTimeScale(0);
  offset.OnPress(true);
  EXPECT_TRUE(buttonObject.GetComponent<tween::PositionTweener>()->ignoreTimeScale);
  world.Step(0.5f);
  EXPECT_EQ(transform.LocalPosition(), (Vector3{10, 15, 0})) << "on unscaled time, with the common curve";

  offset.useCommonConfig = false;
  offset.useTimeScale = true;
  // This release obeys the time scale, so the next step leaves it at 15. Once the scale is 1
  // again, half a second covers half the way back: 15 + 2.5 = 17.5.
  offset.OnPress(false);
  EXPECT_FALSE(buttonObject.GetComponent<tween::PositionTweener>()->ignoreTimeScale);
  world.Step(0.5f);
  EXPECT_EQ(transform.LocalPosition(), (Vector3{10, 15, 0})) << "time stands still";
  world.Time().SetTimeScale(1);
  world.Step(0.5f);
  ExpectNear(transform.LocalPosition(), {10, 17.5f, 0});  // its own straight curve, eased in and out
}

}  // namespace
