/*
 * Checks tweeners that live as components on a scene object and move its position or scale from
 * one value to another. Begin sets one up or takes over the one already there, world steps advance
 * it, and each step passes a shaped factor to OnUpdate, which a recording subclass captures where
 * the factor itself matters. Frame times such as 0.125 and 0.25 are exact in binary, so many
 * results can be compared for equality. The tests share a button from the fixture, and loops
 * within a test reuse its tweeners.
 */
#include "tween/property_tweener.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "stepping_world.h"
#include "tween/position_tweener.h"
#include "tween/scale_tweener.h"

namespace tween {
namespace {

using tweentest::SteppingWorld;
using tweentest::UpdateProbe;

// Records every step it is handed.
class RecordingTweener : public PropertyTweener {
 public:
  struct Step {
    float factor;
    bool finished;
  };
  std::vector<Step> steps;

  // Sets the tweener up through the base class, then calls FinishIfInstant, so that with a
  // duration of zero or less the finished step is already recorded on return.
  static RecordingTweener& Begin(engine::SceneObject& go, float duration, float delay = 0) {
    RecordingTweener& tweener = PropertyTweener::Begin<RecordingTweener>(go, duration, delay);
    tweener.FinishIfInstant();
    return tweener;
  }

 protected:
  void OnUpdate(float factor, bool isFinished) override { steps.push_back({factor, isFinished}); }
};

// The base class brings the world, which therefore exists before these references are bound to
// objects inside it.
class PropertyTweenerTest : public SteppingWorld {
 protected:
  engine::SceneObject& button = world.CreateSceneObject("button");
  engine::Transform& transform = button.GetTransform();
};

TEST_F(PropertyTweenerTest, WithoutADurationBeginAppliesTheEndAtOnce) {
  for (float duration : {0.0f, -1.0f}) {
    SCOPED_TRACE(duration);
    // Moves the button away from the end value again, so that the second pass cannot succeed on
    // what the first one left behind.
    transform.SetLocalPosition({10, 20, 0});
    PositionTweener& position = PositionTweener::Begin(button, duration, {10, 15, 0});
    EXPECT_EQ(transform.LocalPosition(), (engine::Vector3{10, 15, 0}));
    EXPECT_FALSE(position.Enabled());
    ScaleTweener& scale = ScaleTweener::Begin(button, duration, {1.1f, 1.1f, 1.1f});
    EXPECT_EQ(transform.LocalScale(), (engine::Vector3{1.1f, 1.1f, 1.1f}));
    EXPECT_FALSE(scale.Enabled());
    RecordingTweener& recording = RecordingTweener::Begin(button, duration);
    ASSERT_EQ(recording.steps.size(), 1u);
    EXPECT_EQ(recording.steps[0].factor, 1);
    EXPECT_TRUE(recording.steps[0].finished);
    world.Step(0.125f);
    EXPECT_EQ(recording.steps.size(), 1u) << "a disabled tweener does not step";
    // The next pass gets the same component back from Begin, and its old step would make the count
    // 2.
    recording.steps.clear();
  }
}

// A button press: down 5 units and 10% larger over 0.1 seconds, and back on release.
TEST_F(PropertyTweenerTest, BeginRunsFromTheCurrentValueAndReusesTheTweener) {
  transform.SetLocalPosition({10, 20, 0});
  PositionTweener& press = PositionTweener::Begin(button, 0.1f, {10, 15, 0});
  ScaleTweener::Begin(button, 0.1f, {1.1f, 1.1f, 1.1f});
  EXPECT_TRUE(press.Enabled());
  EXPECT_EQ(transform.LocalPosition(), (engine::Vector3{10, 20, 0})) << "nothing moves before the next frame";
  world.Step(0.05f);
  // Half of 0.1 seconds takes y half way from 20 to 15, and the scale half way from 1 to 1.1.
  EXPECT_NEAR(transform.LocalPosition().y, 17.5f, 1e-4f);
  EXPECT_NEAR(transform.LocalScale().x, 1.05f, 1e-5f);
  world.Step(0.05f);
  // A third frame carries the time past 0.1, whatever the rounding of two steps of 0.05. The end
  // values are then compared exactly, because the last step must land on them.
  world.Step(0.05f);
  EXPECT_EQ(transform.LocalPosition(), (engine::Vector3{10, 15, 0}));
  EXPECT_EQ(transform.LocalScale(), (engine::Vector3{1.1f, 1.1f, 1.1f}));
  EXPECT_FALSE(press.Enabled());

  PositionTweener& release = PositionTweener::Begin(button, 0.1f, {10, 20, 0});
  EXPECT_EQ(&release, &press);
  EXPECT_EQ(button.GetComponents<PositionTweener>().size(), 1u);
  // The second Begin starts from where the button is now, not from where the first one started.
  EXPECT_EQ(release.from, (engine::Vector3{10, 15, 0}));
  for (int i = 0; i < 3; ++i) world.Step(0.05f);
  EXPECT_EQ(transform.LocalPosition(), (engine::Vector3{10, 20, 0}));
}

TEST_F(PropertyTweenerTest, ABeginDuringAFrameMovesFromTheNextFrame) {
  // The tweener exists and runs before the object that begins it again.
  PositionTweener::Begin(button, 0, {0, 0, 0});
  engine::SceneObject& presser = world.CreateSceneObject("presser");
  world.Step(0.125f);
  presser.AddComponent<UpdateProbe>([&](std::int64_t frame) {
    // Linear makes the distance proportional to time, so one frame of 0.125 seconds covers 8 *
    // 0.125 = 1 unit. The tweener has had its turn in frame 3 by the time the probe runs, so that
    // unit appears in frame 4.
    if (frame == 3) PositionTweener::Begin(button, 1, {8, 0, 0}).method = PropertyTweener::Method::Linear;
  });
  world.Step(0.125f);
  world.Step(0.125f);  // frame 3: begun from the probe's Update
  EXPECT_EQ(transform.LocalPosition(), (engine::Vector3{0, 0, 0}));
  world.Step(0.125f);
  EXPECT_EQ(transform.LocalPosition(), (engine::Vector3{1, 0, 0}));
}

TEST_F(PropertyTweenerTest, TheDelayComesFirstAndItsLeftoverCounts) {
  RecordingTweener& tweener = RecordingTweener::Begin(button, 1, 0.25f);
  world.Step(0.125f);
  EXPECT_TRUE(tweener.steps.empty());
  // The total is now 0.375 seconds; 0.25 of it pays for the delay and the remaining 0.125 already
  // moves the tweener, giving a factor of 0.125.
  world.Step(0.25f);
  ASSERT_EQ(tweener.steps.size(), 1u);
  EXPECT_FLOAT_EQ(tweener.steps[0].factor, 0.125f);
  // Overshoots the end by 0.125 seconds; the factor still stops at exactly 1.
  world.Step(1);
  EXPECT_EQ(tweener.steps.back().factor, 1);
  EXPECT_TRUE(tweener.steps.back().finished);
  EXPECT_FALSE(tweener.Enabled());
}

TEST_F(PropertyTweenerTest, IgnoringTheTimeScaleKeepsItRunningAtTimeScaleZero) {
  for (bool ignore : {false, true}) {
    SCOPED_TRACE(ignore);
    RecordingTweener& tweener = RecordingTweener::Begin(button, 1);
    tweener.ignoreTimeScale = ignore;
    // Drops whatever Begin may have recorded, so the count below covers the two frames alone.
    tweener.steps.clear();
    world.Time().SetTimeScale(0);
    world.Step(0.25f);
    world.Step(0.25f);
    // Both settings step twice. At time scale zero the factor stays 0, while ignoring the scale
    // counts 0.25 + 0.25 = 0.5.
    ASSERT_EQ(tweener.steps.size(), 2u);
    EXPECT_EQ(tweener.steps.back().factor, ignore ? 0.5f : 0);
    // Restores normal time, as the world is shared with the next pass.
    world.Time().SetTimeScale(1);
  }
}

TEST_F(PropertyTweenerTest, MethodsShapeTheFactorBeforeTheCurveMapsIt) {
  const float pi = 3.14159265f;
  struct Case {
    PropertyTweener::Method method;
    float at;
    float expected;
  };
  // EaseIn follows 1 - cos(t * pi / 2), about 0.293 at 0.5, and EaseOut sin(t * pi / 2), about
  // 0.707. EaseInOut follows (1 - cos(t * pi)) / 2, about 0.146 at 0.25. The inputs 2 and -1 show
  // that the time is clamped to 0..1 before shaping.
  const Case cases[] = {
      {PropertyTweener::Method::Linear, 0.3f, 0.3f},
      {PropertyTweener::Method::EaseIn, 0.5f, 1 - std::cos(pi / 4)},
      {PropertyTweener::Method::EaseOut, 0.5f, std::sin(pi / 4)},
      {PropertyTweener::Method::EaseInOut, 0.5f, 0.5f},
      {PropertyTweener::Method::EaseInOut, 0.25f, (1 - std::cos(pi / 4)) / 2},
      {PropertyTweener::Method::EaseIn, 1, 1},
      {PropertyTweener::Method::EaseOut, 2, 1},
      {PropertyTweener::Method::EaseInOut, -1, 0},
  };
  // Added directly instead of through Begin, since Sample is called by hand and no frame runs.
  RecordingTweener& tweener = button.AddComponent<RecordingTweener>();
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.method));
    tweener.method = c.method;
    tweener.steps.clear();
    tweener.Sample(c.at, false);
    ASSERT_EQ(tweener.steps.size(), 1u);
    EXPECT_NEAR(tweener.steps[0].factor, c.expected, 1e-6f);
  }

  // An overshooting curve after the method; nothing clamps what it gives.
  tweener.method = PropertyTweener::Method::Linear;
  tweener.animationCurve = engine::AnimationCurve{{0, 0, 0, 0}, {0.5f, 1.2f, 0, 0}, {1, 1, 0, 0}};
  tweener.steps.clear();
  tweener.Sample(0.5f, false);
  EXPECT_FLOAT_EQ(tweener.steps[0].factor, 1.2f);
  // A curve without keys leaves the factor alone.
  tweener.animationCurve = engine::AnimationCurve();
  tweener.Sample(0.25f, false);
  // Index 1, because the step from the overshooting curve is still in the list.
  EXPECT_EQ(tweener.steps[1].factor, 0.25f);
}

TEST_F(PropertyTweenerTest, AnOvershootingCurveOvershootsThePosition) {
  const engine::AnimationCurve bounce{{0, 0, 0, 0}, {0.5f, 1.5f, 0, 0}, {1, 1, 0, 0}};
  // The curve gives 1.5 at half time, so x reaches 10 * 1.5 = 15, beyond the target; its last key,
  // 1, brings x back to 10.
  PositionTweener::Begin(button, 1, {10, 0, 0}, &bounce);
  world.Step(0.5f);
  EXPECT_FLOAT_EQ(transform.LocalPosition().x, 15);
  world.Step(0.5f);
  EXPECT_EQ(transform.LocalPosition().x, 10);
}

TEST_F(PropertyTweenerTest, ReplayStartsOverFromTheBeginning) {
  transform.SetLocalScale({1, 1, 1});
  ScaleTweener& scale = ScaleTweener::Begin(button, 0.5f, {3, 3, 3});
  // Five frames make 0.625 seconds, past the duration of 0.5, so the tweener has finished and
  // switched itself off.
  for (int i = 0; i < 5; ++i) world.Step(0.125f);
  EXPECT_EQ(transform.LocalScale(), (engine::Vector3{3, 3, 3}));
  EXPECT_FALSE(scale.Enabled());

  scale.Replay();
  EXPECT_TRUE(scale.Enabled());
  EXPECT_EQ(transform.LocalScale(), (engine::Vector3{1, 1, 1})) << "back at the start at once";
  world.Step(0.25f);
  // Half of the duration has passed: 1 + (3 - 1) * 0.5 = 2.
  EXPECT_EQ(transform.LocalScale(), (engine::Vector3{2, 2, 2}));

  // The current value can become either end.
  scale.SetEndToCurrentValue();
  EXPECT_EQ(scale.to, (engine::Vector3{2, 2, 2}));
  // A value that differs from both ends, so the next check can tell that the start was read from
  // the transform.
  scale.SetValue({5, 5, 5});
  scale.SetStartToCurrentValue();
  EXPECT_EQ(scale.from, (engine::Vector3{5, 5, 5}));
}

TEST_F(PropertyTweenerTest, APlacedTweenerPlaysWhenEnabled) {
  engine::SceneObject& placed = world.CreateSceneObject("placed");
  // Switched off before the component is added, so the tweener cannot begin playing before its
  // ends and duration are set.
  placed.SetActive(false);
  PositionTweener& tweener = placed.AddComponent<PositionTweener>();
  tweener.from = {0, 0, 0};
  tweener.to = {0, 4, 0};
  tweener.duration = 0.5f;
  world.Step(0.25f);
  EXPECT_EQ(placed.GetTransform().LocalPosition(), (engine::Vector3{0, 0, 0}));
  placed.SetActive(true);
  world.Step(0.25f);
  // The 0.25 seconds spent inactive do not count: the first active frame is half of the duration,
  // which is 2 of 4 units.
  EXPECT_EQ(placed.GetTransform().LocalPosition(), (engine::Vector3{0, 2, 0}));
}

}  // namespace
}  // namespace tween
