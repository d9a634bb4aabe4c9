// Camera shake and its tools, the row wave, the height cap, the delayed disabler and the random pose.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/log.h"
#include "engine/math.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/world.h"
#include "presentation/camera/animation_main_cam_shake.h"
#include "presentation/camera/camera_shake.h"
#include "presentation/camera/camera_shake_call_tool.h"
#include "presentation/camera/limit_height.h"
#include "presentation/camera/random_rotation.h"
#include "presentation/camera/ren_lang_te_xiao.h"
#include "presentation/camera/scene_object_delay_disabler.h"
#include "tween/tweens.h"

namespace {

using engine::Vector3;

// The angle in degrees between two rotations given as Euler angles.
float AngleBetween(const engine::Transform& transform, Vector3 euler) {
  // Compared as quaternions because different Euler triples can describe the same rotation, for
  // example 359.9 and -0.1 degrees about one axis.
  return engine::Quaternion::Angle(transform.LocalRotation(), engine::Quaternion::Euler(euler));
}

// Out to the shake's angle at the middle of its time and back.
const engine::AnimationCurve kSwing{{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}};
// At the shake's angle from its first step on.
const engine::AnimationCurve kHold{{0, 1, 0, 0}, {1, 1, 0, 0}};

// Supplies a camera with a configured shake in a world of its own. The shake's time and its two
// angles all differ from each other, so a test can tell from a duration or a rotation which
// setting was used.
class CameraShakeTest : public ::testing::Test {
 protected:
  CameraShakeTest() {
    shake.UpAndDownCurve = kSwing;
    shake.LeftAndRightCurve = kSwing;
    shake.ShakeTime = 0.5f;
    // UpAndDown turns about y by this angle and LeftAndRight about x by the other.
    shake.Y_Power_Self = 2;
    shake.X_Power_Self = 3;
  }
  void Frames(int count, float dt) {
    for (int i = 0; i < count; ++i) world.Step(dt);
  }

  // Declared first, so it exists before the references below are bound to objects it creates.
  engine::World world;
  engine::SceneObject& camera = world.CreateSceneObject("Main Camera");
  CameraShake& shake = camera.AddComponent<CameraShake>();
  engine::Transform& transform = camera.GetTransform();
};

// An argument of 0 stands for the component's own setting, here 0.5 s and 2 degrees about y. Two
// frames of 0.125 s reach the middle of the swing, where the curve is 1; two more reach its end,
// where the camera must be level again and the tween finished.
TEST_F(CameraShakeTest, ZeroSelectsTheOwnTimeAndAngleAndTheRotationIsZeroAtTheEnd) {
  shake.UpAndDown(0, 0);
  EXPECT_FLOAT_EQ(shake.ShakeTween.Duration(), 0.5f);
  Frames(2, 0.125f);
  EXPECT_LT(AngleBetween(transform, {0, 2, 0}), 1e-3f) << "the swing's peak";
  Frames(2, 0.125f);
  EXPECT_LT(AngleBetween(transform, {0, 0, 0}), 1e-4f);
  EXPECT_FALSE(shake.ShakeTween.IsActive());

  // Started after the first shake, so it records just the log of the second.
  engine::LogCapture capture;
  shake.LeftAndRight(0, 0);
  // The four numbers are the identity quaternion: the second shake starts from a camera that is
  // already level.
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Info, "transform开开心心(0.0, 0.0, 0.0, 1.0)"));
  Frames(2, 0.125f);
  EXPECT_LT(AngleBetween(transform, {3, 0, 0}), 1e-3f);
}

struct PresetCase {
  const char* name;
  // A pointer to member, so that one test body can run each of the argument-free presets.
  void (CameraShake::*preset)();
  float duration;
  Vector3 angles;
};

class CameraShakePresets : public CameraShakeTest, public ::testing::WithParamInterface<PresetCase> {};

TEST_P(CameraShakePresets, TurnTheirAxisByTheirAngleForTheirTime) {
  // With the swing the angle would depend on the moment of sampling; the hold curve gives the full
  // angle from the first step, so both duration and angle can be checked exactly.
  shake.UpAndDownCurve = kHold;
  shake.LeftAndRightCurve = kHold;
  const PresetCase& c = GetParam();
  CameraShake& target = shake;
  (target.*c.preset)();
  EXPECT_FLOAT_EQ(shake.ShakeTween.Duration(), GetParam().duration);
  // Well within the shortest preset of 0.1 s, so the camera is still held at its angle.
  world.Step(0.01f);
  EXPECT_LT(AngleBetween(transform, GetParam().angles), 1e-4f);
}

// The UD presets turn about y and the LR presets about x. The name function puts each preset's
// name into the test name, so the names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Presets, CameraShakePresets,
    ::testing::Values(PresetCase{"HugeShakeUD", &CameraShake::HugeShakeUD, 0.2f, {0, 0.25f, 0}},
                      PresetCase{"HugeShakeLR", &CameraShake::HugeShakeLR, 0.2f, {0.22f, 0, 0}},
                      PresetCase{"NormalShakeUD", &CameraShake::NormalShakeUD, 0.15f, {0, 0.1f, 0}},
                      PresetCase{"NormalShakeLR", &CameraShake::NormalShakeLR, 0.15f, {0.085f, 0, 0}},
                      PresetCase{"SmallShakeUD", &CameraShake::SmallShakeUD, 0.1f, {0, 0.05f, 0}},
                      PresetCase{"SmallShakeLR", &CameraShake::SmallShakeLR, 0.1f, {0.035f, 0, 0}}),
    [](const ::testing::TestParamInfo<PresetCase>& info) { return std::string(info.param.name); });

// A shake consists of a tween and a separate reset at the end of its time. Starting another shake
// or killing the tween ends the tween but leaves that reset pending, so an earlier shake can level
// the camera in the middle of a later one.
TEST_F(CameraShakeTest, ASecondShakeKillsTheFirstButTheFirstsResetStillComes) {
  shake.UpAndDownCurve = kHold;
  shake.UpAndDown(0.5f, 2);
  world.Step(0.25f);
  // A copy of the handle, because the next shake puts its own tween into ShakeTween.
  tween::Tween first = shake.ShakeTween;
  // Starts at 0.25 s, halfway through the first shake, and would by itself last until 1.25 s.
  shake.UpAndDown(1, 4);
  EXPECT_FALSE(first.IsActive());
  EXPECT_LT(AngleBetween(transform, {0, 0, 0}), 1e-4f) << "reset at once";
  world.Step(0.125f);
  EXPECT_LT(AngleBetween(transform, {0, 4, 0}), 1e-3f);
  // Held where the second shake left it, the camera is zeroed by the first shake's reset at 0.5 s.
  shake.ShakeTween.Kill();
  world.Step(0.125f);
  EXPECT_LT(AngleBetween(transform, {0, 0, 0}), 1e-4f);
}

TEST_F(CameraShakeTest, TheLastCreatedIsTheInstanceAndAnyDestroyedClearsIt) {
  EXPECT_EQ(CameraShake::Instance.Get(), &shake);
  engine::LogCapture capture;
  CameraShake& second = world.CreateSceneObject("Second Camera").AddComponent<CameraShake>();
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Error, "有2个CameraShake脚本被激活"));
  EXPECT_EQ(CameraShake::Instance.Get(), &second);
  // The destroyed shake is not the current instance, yet Instance is cleared although the second
  // one still lives. Code that reads Instance must therefore expect null even with a shake in the
  // world.
  world.Destroy(shake);
  // A step of zero length lets the world finish the destruction without any time passing.
  world.Step(0);
  EXPECT_EQ(CameraShake::Instance.Get(), nullptr);
}

TEST_F(CameraShakeTest, AnimationEventsShakeWithTheirOwnValuesWhenTurnedOn) {
  auto& events = world.CreateSceneObject("boss").AddComponent<AnimationMainCamShake>();
  // 1 s and 6 degrees differ from the shake's own 0.5 s and 2 degrees, so the checks below show
  // whose values were used.
  events.UpDownTime = 1;
  events.Y_Power_Get = 6;
  events.ShakeUD();
  EXPECT_FLOAT_EQ(shake.ShakeTween.Duration(), 1);
  // Half of the 1 s, which is the peak of the swing.
  world.Step(0.5f);
  EXPECT_LT(AngleBetween(transform, {0, 6, 0}), 1e-3f);
  // The left-right time was not set on this component, so 0 is passed on and the shake falls back
  // to its 0.5 s.
  events.ShakeLR();
  EXPECT_FLOAT_EQ(shake.ShakeTween.Duration(), 0.5f) << "0 selects the shake's own";
  events.TurnOn = false;
  // With TurnOn off the event must not touch the running shake; an unchanged handle shows that no
  // new tween replaced it.
  tween::Tween running = shake.ShakeTween;
  events.ShakeUD();
  EXPECT_EQ(shake.ShakeTween, running);
}

// One direction and power as set on the tool, with the duration and rotation they should lead to.
struct CallCase {
  ShakeDirectionType direction;
  ShakePowerType power;
  float duration;
  Vector3 angles;
};

class CallToolPresets : public CameraShakeTest, public ::testing::WithParamInterface<CallCase> {};

// The direction names the way the picture moves, not the preset: turning the camera about y moves
// the picture sideways. LeftAndRight therefore runs the UD presets and UpAndDown the LR ones, as
// the angles in the table show.
TEST_P(CallToolPresets, RunTheShakeThatMovesThePictureTheNamedWay) {
  shake.UpAndDownCurve = kHold;
  shake.LeftAndRightCurve = kHold;
  engine::SceneObject& hit = world.CreateSceneObject("hit");
  // The tool shakes when it is enabled, so direction and power have to be set while the object is
  // inactive.
  hit.SetActive(false);
  auto& tool = hit.AddComponent<CameraShakeCallTool>();
  tool.ShakeDirection = GetParam().direction;
  tool.ShakePower = GetParam().power;
  hit.SetActive(true);
  // Checked before any step: without a delay the shake starts during the activation itself.
  EXPECT_FLOAT_EQ(shake.ShakeTween.Duration(), GetParam().duration);
  world.Step(0.01f);
  EXPECT_LT(AngleBetween(transform, GetParam().angles), 1e-4f);
}

INSTANTIATE_TEST_SUITE_P(
    Settings, CallToolPresets,
    ::testing::Values(CallCase{ShakeDirectionType::LeftAndRight, ShakePowerType::Huge, 0.2f, {0, 0.25f, 0}},
                      CallCase{ShakeDirectionType::LeftAndRight, ShakePowerType::Normal, 0.15f, {0, 0.1f, 0}},
                      CallCase{ShakeDirectionType::LeftAndRight, ShakePowerType::Small, 0.1f, {0, 0.05f, 0}},
                      CallCase{ShakeDirectionType::UpAndDown, ShakePowerType::Huge, 0.2f, {0.22f, 0, 0}},
                      CallCase{ShakeDirectionType::UpAndDown, ShakePowerType::Normal, 0.15f, {0.085f, 0, 0}},
                      CallCase{ShakeDirectionType::UpAndDown, ShakePowerType::Small, 0.1f, {0.035f, 0, 0}}));

TEST_F(CameraShakeTest, TheCallToolShakesAfterItsDelayAndTheCameraIsStillAgainAfterTheShake) {
  engine::SceneObject& hit = world.CreateSceneObject("hit");
  hit.SetActive(false);
  auto& tool = hit.AddComponent<CameraShakeCallTool>();
  tool.ShakeDirection = ShakeDirectionType::LeftAndRight;
  tool.ShakePower = ShakePowerType::Normal;
  tool.DelayTime = 0.5f;
  // A power of two is exact in binary, so 32 frames add up to exactly 0.5 s and the last frame
  // before the shake can be told from the first one with it.
  constexpr float kDt = 0.015625f;  // 1/64 s
  hit.SetActive(true);
  Frames(31, kDt);
  EXPECT_FALSE(shake.ShakeTween.IsActive()) << "31/64 s";
  Frames(1, kDt);
  ASSERT_TRUE(shake.ShakeTween.IsActive()) << "0.5 s after the activation";
  EXPECT_FLOAT_EQ(shake.ShakeTween.Duration(), 0.15f);
  // The swing peaks toward (0, 0.1, 0) halfway through its 0.15 s.
  float peak = 0;
  // Ten frames last 0.15625 s and so pass the end of the shake. The peak at 0.075 s falls between
  // the fourth and the fifth frame, which is why the largest sample is compared with a tolerance.
  for (int i = 0; i < 10; ++i) {
    world.Step(kDt);
    peak = std::max(peak, transform.LocalEulerAngles().y);
  }
  EXPECT_NEAR(peak, 0.1f, 0.005f);
  EXPECT_FALSE(shake.ShakeTween.IsActive()) << "10/64 s > 0.15 s";
  EXPECT_LT(AngleBetween(transform, {0, 0, 0}), 1e-4f);
}

TEST_F(CameraShakeTest, DisablingTheCallToolStopsItsDelayAndTheShake) {
  engine::SceneObject& hit = world.CreateSceneObject("hit");
  hit.SetActive(false);
  auto& tool = hit.AddComponent<CameraShakeCallTool>();
  tool.DelayTime = 0.25f;
  hit.SetActive(true);
  // Disabled before a single step, while the delay is still running.
  tool.SetEnabled(false);
  // 0.5 s, twice the delay: a countdown that had survived would have started the shake by now.
  Frames(4, 0.125f);
  EXPECT_FALSE(shake.ShakeTween.IsActive()) << "the delay was stopped";
  tool.SetEnabled(true);
  // Enabling again counts the whole 0.25 s anew; 0.375 s passes that and still falls within the
  // shake.
  Frames(3, 0.125f);
  ASSERT_TRUE(shake.ShakeTween.IsActive());
  tool.SetEnabled(false);
  // Checked without a step: disabling has to kill the tween and level the camera at once, since a
  // killed tween would otherwise leave the camera at its last angle.
  EXPECT_FALSE(shake.ShakeTween.IsActive());
  EXPECT_LT(AngleBetween(transform, {0, 0, 0}), 1e-4f);
}

// CameraShake::Instance is static and shared by all worlds, so this test depends on no camera of
// an earlier test being left in it.
TEST(CameraShakeToolsTest, WithoutACameraShakeTheToolsWarnAndDoNothing) {
  engine::World world;
  engine::LogCapture capture;
  // The object is active, so the tool tries its shake as soon as it is added.
  world.CreateSceneObject("hit").AddComponent<CameraShakeCallTool>();
  world.CreateSceneObject("boss").AddComponent<AnimationMainCamShake>().ShakeLR();
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning,
                               "[CameraShakeCallTool] CallShake: no CameraShake is active"));
  EXPECT_TRUE(capture.Contains(engine::LogLevel::Warning,
                               "[AnimationMainCamShake] ShakeLR: no CameraShake is active"));
}

// ---------------------------------------------------------------------------------------------------------
// The row wave

constexpr float kFrame = 0.0078125f;  // 1/128 s: 0.02 s is over on the third frame, 0.25 s on the 32nd

// Builds five rows with one item each. The wave hides the items, puts them at a start pose and
// lets them move to rest one row after another.
class RowWaveTest : public ::testing::Test {
 protected:
  // A container of rows, each holding one item; the wave is made inactive, to be set up first.
  RowWaveTest() {
    // Activation starts the wave, so the container stays inactive until a test has finished its
    // setup.
    container.SetActive(false);
    for (int i = 0; i < 5; ++i) {
      engine::SceneObject& row = world.CreateSceneObject("row" + std::to_string(i), &container);
      items.push_back(&world.CreateSceneObject("item" + std::to_string(i), &row));
    }
  }
  RenLangTeXiao& Wave() {
    RenLangTeXiao& wave = container.AddComponent<RenLangTeXiao>();
    // The start pose: 100 below the rest position and at half size, so movement and scaling can
    // both be seen.
    wave.Posvector = {0, -100, 0};
    wave.Scalvector = {0.5f, 0.5f, 0.5f};
    return wave;
  }
  // Compares exactly, not within a tolerance: an item counts as resting once its tweens have
  // landed on their end values.
  bool AtRest(int item) const {
    const engine::Transform& t = items[static_cast<std::size_t>(item)]->GetTransform();
    return t.LocalPosition() == Vector3{0, 0, 0} && t.LocalScale() == Vector3{1, 1, 1};
  }

  engine::World world;
  engine::SceneObject& container = world.CreateSceneObject("rows");
  // Pointers to objects owned by the world, in row order; one is no longer valid after its object
  // is destroyed.
  std::vector<engine::SceneObject*> items;
};

// An item starts 0.02 s after the one before it, which takes three frames of 1/128 s, and moves
// for 0.25 s, which takes 32. Item i thus appears at frame 3 * i and rests at 3 * i + 32; for the
// last one that is 12 and 44.
TEST_F(RowWaveTest, ItemsAppearOneAfterAnotherAndTheFinishCallbackComesWithTheLastScale) {
  RenLangTeXiao& wave = Wave();
  int finished = 0;
  // -1 means not seen yet, so each entry keeps the first frame in which its condition held.
  std::vector<int> shownAt(5, -1), restAt(5, -1);
  container.SetActive(true);
  // Set after the activation on purpose: the callback is looked up at the end of the run, not when
  // it starts.
  wave.OnFinishCallback = [&] { ++finished; };
  // The state is sampled before the step, so frame 0 is what the activation itself left behind.
  for (int frame = 0; frame <= 60; ++frame) {
    for (int i = 0; i < 5; ++i) {
      if (shownAt[i] < 0 && items[i]->ActiveSelf()) shownAt[i] = frame;
      if (restAt[i] < 0 && AtRest(i)) restAt[i] = frame;
    }
    if (frame == 0) {
      EXPECT_EQ(shownAt, (std::vector<int>{0, -1, -1, -1, -1})) << "the first at once, the others hidden";
      // A hidden item already waits at its start pose, so it does not flash at the rest position
      // when it is shown.
      EXPECT_EQ(items[1]->GetTransform().LocalPosition(), (Vector3{0, -100, 0}));
    }
    // If the last item is at rest in this sample, the callback must already have been called in
    // the same step.
    if (restAt[4] >= 0 && finished == 0) ADD_FAILURE() << "the callback comes with the last scale";
    world.Step(kFrame);
  }
  EXPECT_EQ(shownAt, (std::vector<int>{0, 3, 6, 9, 12}));
  EXPECT_EQ(restAt, (std::vector<int>{32, 35, 38, 41, 44}));
  EXPECT_EQ(finished, 1);
  EXPECT_FALSE(wave.OnFinishCallback) << "cleared";
}

TEST_F(RowWaveTest, RowsOutsideTheScrollViewKeepTheirPoseAndAreNotHidden) {
  auto& scroll = container.AddComponent<engine::ScrollRect>();
  // Created after the rows, so it is child 5 of the container and the indices 0 to 4 below still
  // mean the rows.
  engine::SceneObject& viewportObject = world.CreateSceneObject("viewport", &container);
  auto& viewport = viewportObject.AddComponent<engine::RectTransform>();
  viewport.SetSizeDelta({100, 100});
  scroll.viewport = &viewport;
  RenLangTeXiao& wave = Wave();
  wave.scrollViewVisibilityCheck = true;
  wave.parent = &container.GetTransform();
  // Rows 50 high stacked downwards from y = 50: rows 0 and 1 overlap the viewport's -50..50; row 2 ends
  // where it does, so it only touches it.
  for (int i = 0; i < 5; ++i) {
    engine::SceneObject& row = container.GetTransform().GetChild(i).GetSceneObject();
    row.AddComponent<engine::RectTransform>().SetSizeDelta({100, 50});
    // The centres lie at 25, -25, -75 and so on, so row 0 covers 0 to 50, row 1 covers -50 to 0
    // and row 2 covers -100 to -50. Sharing just the edge at -50 does not count as visible.
    row.GetTransform().SetLocalPosition({0, 25 - 50.0f * static_cast<float>(i), 0});
    // Neither the start pose nor the rest pose, so an item the wave has touched can be told from
    // one it has left alone.
    items[static_cast<std::size_t>(i)]->GetTransform().SetLocalPosition({7, 7, 0});
  }
  container.SetActive(true);
  // Just the items of rows 0 and 1 take part.
  EXPECT_EQ(wave.cache.size(), 2u);
  for (int i = 2; i < 5; ++i) {
    EXPECT_TRUE(items[static_cast<std::size_t>(i)]->ActiveSelf());
    EXPECT_EQ(items[static_cast<std::size_t>(i)]->GetTransform().LocalPosition(), (Vector3{7, 7, 0}));
  }
  EXPECT_EQ(items[1]->GetTransform().LocalPosition(), (Vector3{0, -100, 0}));
}

TEST_F(RowWaveTest, KillLandsTheItemsAtRestAndShowsThem) {
  RenLangTeXiao& wave = Wave();
  int finished = 0;
  wave.OnFinishCallback = [&] { ++finished; };
  container.SetActive(true);
  world.Step(kFrame);
  // After one frame item 0 is on its way and item 4 is not due before frame 12. The moving item is
  // completed, while a waiting one is merely shown where it stands. The finish callback is not
  // called for a run that ends this way.
  wave.DoPlayEnd();
  EXPECT_TRUE(AtRest(0));
  EXPECT_TRUE(items[4]->ActiveSelf()) << "shown, at its start pose";
  EXPECT_EQ(items[4]->GetTransform().LocalPosition(), (Vector3{0, -100, 0}));
  for (int i = 0; i < 40; ++i) world.Step(kFrame);
  EXPECT_FALSE(AtRest(4)) << "the run was stopped";
  EXPECT_EQ(finished, 0);
}

TEST_F(RowWaveTest, ADestroyedLastItemMeansNoFinishCallbackAndEmptyOrInactiveRowsAreSkipped) {
  // Switched off before the run, so the wave must neither animate it nor show it later.
  items[2]->SetActive(false);
  world.CreateSceneObject("empty row", &container);
  RenLangTeXiao& wave = Wave();
  int finished = 0;
  wave.OnFinishCallback = [&] { ++finished; };
  container.SetActive(true);
  // Five items less the inactive one; the row without a child adds nothing.
  EXPECT_EQ(wave.cache.size(), 4u);
  // The finish callback hangs on the last item's scale, so it is lost with that item, while the
  // others still finish. items[4] must not be used from here on.
  world.Destroy(*items[4]);
  // Longer than the 44 frames of a complete run, so a late callback would be noticed.
  for (int i = 0; i < 60; ++i) world.Step(kFrame);
  EXPECT_TRUE(AtRest(3));
  EXPECT_FALSE(items[2]->ActiveSelf()) << "not its own: left alone";
  EXPECT_EQ(finished, 0);
}

TEST_F(RowWaveTest, TheBuiltInCurveIsAnEaseOutUnlessTheOwnIsChosen) {
  const engine::AnimationCurve curve = RenLangTeXiao::BuiltInCurve();
  // At 0.5 the polynomial gives -0.125 + 0.25 + 0.5 = 0.625, ahead of the straight ramp, and its
  // slope of -3 + 2 + 1 = 0 at t = 1 makes the movement end softly.
  for (float t : {0.0f, 0.25f, 0.5f, 0.75f, 1.0f})
    EXPECT_NEAR(curve.Evaluate(t), -t * t * t + t * t + t, 1e-5f);
  RenLangTeXiao& own = Wave();
  // With this set, the activation must leave animationCurve as it is.
  own.QuXian = true;
  own.animationCurve = engine::AnimationCurve::StraightRamp();
  own.rowDuration = 0.5f;
  container.SetActive(true);
  EXPECT_EQ(own.animationCurve, engine::AnimationCurve::StraightRamp());
  // The wait between rows is built from rowDuration at the activation, so the duration has to be
  // set before it.
  EXPECT_EQ(own.yieldInstruction.seconds, 0.5);
  // Nobody set parent here: the wave falls back to its own transform.
  EXPECT_EQ(own.parent.Get(), &container.GetTransform());
}

TEST(RectInViewportTest, TheCornersOfTheChildInTheViewportsSpace) {
  engine::World world;
  engine::SceneObject& viewportObject = world.CreateSceneObject("viewport");
  viewportObject.GetTransform().SetPosition({10, 20, 0});
  auto& viewport = viewportObject.AddComponent<engine::RectTransform>();
  engine::SceneObject& childObject = world.CreateSceneObject("child");
  childObject.GetTransform().SetPosition({30, 20, 0});
  childObject.GetTransform().SetLocalScale({2, 1, 1});
  auto& child = childObject.AddComponent<engine::RectTransform>();
  child.SetSizeDelta({10, 4});
  // With the pivot in the corner the object's position is the rectangle's lower left. Relative to
  // the viewport that is (30 - 10, 20 - 20) = (20, 0), and the x scale of 2 turns the width of 10
  // into 20.
  child.SetPivot({0, 0});
  EXPECT_EQ(RenLangTeXiao::GetRectInViewportSpace(child, viewport), (engine::Rect{20, 0, 20, 4}));
}

// ---------------------------------------------------------------------------------------------------------
// The height cap, the delayed disabler, the random pose

TEST(LimitHeightTest, CapsTheHeightAndKeepsTheWidth) {
  struct Case {
    engine::Vector2 size, capped;
  };
  // One height above the cap, one below and one exactly on it. No test value is assigned to the
  // component, so 400 is its default.
  for (Case c : {Case{{300, 520}, {300, 400}}, Case{{300, 380}, {300, 380}}, Case{{10, 400}, {10, 400}}}) {
    engine::World world;
    engine::SceneObject& panel = world.CreateSceneObject("panel");
    auto& rect = panel.AddComponent<engine::RectTransform>();
    panel.AddComponent<LimitHeight>();
    // Set after the component was added: the cap is applied during the step, not when the
    // component is created.
    rect.SetSizeDelta(c.size);
    world.Step(0.1f);
    EXPECT_EQ(rect.SizeDelta(), c.capped);
  }
}

TEST(SceneObjectDelayDisablerTest, DeactivatesAfterItsDelayInScaledOrRealTimeCountingAnewEachActivation) {
  for (bool scaled : {true, false}) {
    SCOPED_TRACE(scaled);
    engine::World world;
    // At half speed a delay of 1 s takes 2 s of real time when scaled, which separates the two
    // modes.
    world.Time().SetTimeScale(0.5f);
    engine::SceneObject& toast = world.CreateSceneObject("toast");
    toast.SetActive(false);
    auto& disabler = toast.AddComponent<SceneObjectDelayDisabler>();
    disabler.delayTime = 1;
    disabler.timeScale = scaled;
    toast.SetActive(true);
    world.Step(0.75f);
    toast.SetActive(false);
    // The 0.75 s before this must not count. Carried over, they would give the scaled case 0.375 +
    // 0.75 = 1.125 s after the three steps below, and the toast would vanish too early.
    toast.SetActive(true);  // a new countdown
    for (int i = 0; i < 3; ++i) world.Step(0.5f);
    // The real-time countdown is past its 1 s, while the scaled one stands at 0.75 s.
    EXPECT_EQ(toast.ActiveSelf(), scaled) << "1.5 s of real time";
    // Brings the scaled countdown to 2 * 0.5 = 1 s, exactly its delay.
    world.Step(0.5f);
    EXPECT_FALSE(toast.ActiveSelf());
  }
}

TEST(RandomRotationTest, DefaultsResetThePoseAndDrawsStayWithinTheirRanges) {
  engine::World world;
  engine::SceneObject& tree = world.CreateSceneObject("tree");
  tree.GetTransform().SetLocalPosition({5, 5, 5});
  tree.GetTransform().SetLocalScale({3, 3, 3});
  tree.GetTransform().SetLocalEulerAngles({10, 20, 30});
  // Added to an active object, so the first draw happens here with the default ranges, which hold
  // just the neutral pose. The pose set above is overwritten, not used as a base.
  auto& random = tree.AddComponent<Kelpwind::RandomRotation>();
  EXPECT_EQ(tree.GetTransform().LocalPosition(), (Vector3{0, 0, 0}));
  EXPECT_EQ(tree.GetTransform().LocalScale(), (Vector3{1, 1, 1}));
  EXPECT_LT(AngleBetween(tree.GetTransform(), {0, 0, 0}), 1e-4f);

  random.NeedRo = false;
  // Equal limits, as on z here, fix that axis to a single value, so it can be checked exactly.
  random.Pos_RandomMin = {-1, 2, 0};
  random.Pos_RandomMax = {1, 3, 0};
  random.Scale_RandomMin = {1, 1, 1};
  random.Scale_RandomMax = {2, 1, 1};
  std::vector<Vector3> drawn;
  for (int i = 0; i < 20; ++i) {
    // Each activation makes a new draw, so switching off and on stands for one sample.
    tree.SetActive(false);
    tree.SetActive(true);
    const Vector3 p = tree.GetTransform().LocalPosition();
    const Vector3 s = tree.GetTransform().LocalScale();
    EXPECT_TRUE(p.x >= -1 && p.x <= 1 && p.y >= 2 && p.y <= 3 && p.z == 0);
    EXPECT_TRUE(s.x >= 1 && s.x <= 2 && s.y == 1 && s.z == 1);
    drawn.push_back(p);
  }
  EXPECT_NE(drawn.front(), drawn.back());
  // Without this flag an activation draws nothing and the last pose stays.
  random.WorkOnEnable = false;
  tree.SetActive(false);
  tree.SetActive(true);
  EXPECT_EQ(tree.GetTransform().LocalPosition(), drawn.back());
}

TEST(RandomRotationTest, EachWorldDrawsTheSameSequence) {
  // Each call builds a world of its own, so the second call can repeat the first only if the
  // random state starts afresh with the world and is not shared between worlds.
  auto draws = [] {
    engine::World world;
    engine::SceneObject& tree = world.CreateSceneObject("tree");
    // Inactive while the ranges are set, so no draw is spent on the default ranges.
    tree.SetActive(false);
    auto& random = tree.AddComponent<Kelpwind::RandomRotation>();
    random.Pos_RandomMin = {-10, -10, -10};
    random.Pos_RandomMax = {10, 10, 10};
    std::vector<Vector3> drawn;
    for (int i = 0; i < 5; ++i) {
      tree.SetActive(true);
      drawn.push_back(tree.GetTransform().LocalPosition());
      tree.SetActive(false);
    }
    return drawn;
  };
  const std::vector<Vector3> first = draws();
  EXPECT_EQ(draws(), first) << "a run repeats";
  // Guards against a sequence that repeats merely because each draw gives the same value.
  EXPECT_NE(first.front(), first.back());
}

}  // namespace
