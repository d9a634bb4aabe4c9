/*
 * Steps the shortcut tweens over a transform and UI components and compares the components' state
 * part way and at the end. A test sets a starting state, creates its tweens and then advances the
 * world inherited from the fixture, because the values move in world.Step. Linear easing with
 * binary fractions of a second keeps the part-way values exact enough for equality checks.
 */
#include "tween/shortcuts.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"
#include "stepping_world.h"
#include "tween/tweens.h"

namespace tween {
namespace {

using tweentest::SteppingWorld;

class ShortcutsTest : public SteppingWorld {
 protected:
  engine::SceneObject& item = world.CreateSceneObject("item");
  engine::Transform& transform = item.GetTransform();
};

TEST_F(ShortcutsTest, LocalMoveStartsWhereTheObjectIsAndSnapsWhenAsked) {
  for (bool snapping : {false, true}) {
    SCOPED_TRACE(snapping);
    transform.SetLocalPosition({0, 0, 0});
    DoLocalMove(transform, {10, 3, -1}, 1, snapping).SetEase(Ease::Linear);
    // Moved after the tween was made but before its first step, so the run must start here: half
    // way from {2, 1, 0} to {10, 3, -1} is {6, 2, -0.5}.
    transform.SetLocalPosition({2, 1, 0});
    world.Step(0.5f);
    EXPECT_EQ(transform.LocalPosition(),
              snapping ? (engine::Vector3{6, 2, -1}) : (engine::Vector3{6, 2, -0.5f}));
    world.Step(0.25f);
    // Snapping rounds halves away from zero: y at 2.5 shows 3 here, and z at -0.5 showed -1 above.
    EXPECT_EQ(transform.LocalPosition(),
              snapping ? (engine::Vector3{8, 3, -1}) : (engine::Vector3{8, 2.5f, -0.75f}));
    world.Step(0.25f);
    EXPECT_EQ(transform.LocalPosition(), (engine::Vector3{10, 3, -1}));
  }
}

TEST_F(ShortcutsTest, LocalRotateTakesTheShortWayRoundOnEachAxis) {
  transform.SetLocalEulerAngles({0, 350, 0});
  // From 350 to 10 the short way is 20 degrees forward, so half way is 0. Interpolating the plain
  // numbers would give 180.
  DoLocalRotate(transform, {0, 10, 0}, 1).SetEase(Ease::Linear);
  world.Step(0.5f);
  EXPECT_LT(engine::Quaternion::Angle(transform.LocalRotation(), engine::Quaternion::Identity()), 0.01f)
      << "through 0, not through 180";
  world.Step(0.5f);
  EXPECT_LT(engine::Quaternion::Angle(transform.LocalRotation(), engine::Quaternion::Euler(0, 10, 0)), 0.01f);

  // A swing out and back, as the camera shake eases it: the rotation is back at the start when it ends.
  const engine::AnimationCurve swing{{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {1, 0, 0, 0}};
  transform.SetLocalEulerAngles({0, 0, 0});
  DoLocalRotate(transform, {0, 0.1f, 0}, 0.25f).SetEase(swing);
  world.Step(0.125f);
  // The curve reaches 1 at half its time, so 0.125 s into 0.25 s the full 0.1 degrees are applied.
  // It ends on 0, which is why the last check expects the start and not the end value.
  EXPECT_NEAR(transform.LocalEulerAngles().y, 0.1f, 1e-3f);
  world.Step(0.125f);
  EXPECT_LT(engine::Quaternion::Angle(transform.LocalRotation(), engine::Quaternion::Identity()), 1e-3f);
}

TEST_F(ShortcutsTest, ScaleFadeColourAndTextRunFromTheirCurrentValues) {
  engine::CanvasGroup& group = item.AddComponent<engine::CanvasGroup>();
  engine::Graphic& graphic = world.CreateSceneObject("graphic").AddComponent<engine::Graphic>();
  engine::Text& text = world.CreateSceneObject("text").AddComponent<engine::Text>();
  transform.SetLocalScale({2, 2, 2});
  group.SetAlpha(0.5f);
  graphic.SetColor(engine::Color::Green());
  text.SetText("----");

  DoScale(transform, {4, 0, 2}, 1).SetEase(Ease::Linear);
  DoFade(group, 0, 1).SetEase(Ease::Linear);
  DoColor(graphic, engine::Color::Blue(), 1).SetEase(Ease::Linear);
  DoText(text, "Done", 1).SetEase(Ease::Linear);
  world.Step(0.5f);
  EXPECT_EQ(transform.LocalScale(), (engine::Vector3{3, 1, 2}));
  EXPECT_EQ(group.GetAlpha(), 0.25f);
  EXPECT_EQ(graphic.GetColor(), (engine::Color{0, 0.5f, 0.5f, 1}));
  EXPECT_EQ(text.GetText(), "Do--");
  world.Step(0.5f);
  EXPECT_EQ(transform.LocalScale(), (engine::Vector3{4, 0, 2}));
  EXPECT_EQ(group.GetAlpha(), 0);
  EXPECT_EQ(graphic.GetColor(), engine::Color::Blue());
  EXPECT_EQ(text.GetText(), "Done");
}

TEST_F(ShortcutsTest, TextRevealsHonourTheirOptions) {
  engine::Text& text = item.AddComponent<engine::Text>();
  // Tags take no time, so half of the four visible characters is "12". With the opening tag and
  // two scrambled letters that makes 7 bytes, and the closing tag is not there yet.
  DoText(text, "<b>1234</b>", 1, true, ScrambleMode::Uppercase).SetEase(Ease::Linear);
  world.Step(0.5f);
  const std::string shown = text.GetText();
  ASSERT_EQ(shown.size(), 7u);
  EXPECT_EQ(shown.substr(0, 5), "<b>12");
  // The cast matters because std::isupper is undefined for negative char values.
  EXPECT_TRUE(std::isupper(static_cast<unsigned char>(shown[5])) &&
              std::isupper(static_cast<unsigned char>(shown[6])));
  world.Step(0.5f);
  EXPECT_EQ(text.GetText(), "<b>1234</b>");
}

// The wave effect's end: every tween of an item completes at once, and the item lands at its rest pose.
TEST_F(ShortcutsTest, KillingAnItemsTweensWithCompletionLandsItAtItsEndPose) {
  transform.SetLocalPosition({0, -300, 0});
  transform.SetLocalEulerAngles({0, 0, 45});
  transform.SetLocalScale({0.5f, 0.5f, 0.5f});
  int finished = 0;
  DoLocalMove(transform, {0, 0, 0}, 0.25f);
  DoLocalRotate(transform, {0, 0, 0}, 0.25f);
  DoScale(transform, {1, 1, 1}, 0.25f).OnComplete([&] { ++finished; });
  world.Step(0.125f);
  // Three tweens are counted, yet finished becomes 1, because just the scale tween carries a
  // completion callback.
  EXPECT_EQ(Tweens::Kill(transform, true), 3);
  EXPECT_EQ(transform.LocalPosition(), (engine::Vector3{0, 0, 0}));
  EXPECT_LT(engine::Quaternion::Angle(transform.LocalRotation(), engine::Quaternion::Identity()), 1e-3f);
  EXPECT_EQ(transform.LocalScale(), (engine::Vector3{1, 1, 1}));
  EXPECT_EQ(finished, 1);
  EXPECT_EQ(Tweens::Kill(item), 0) << "the scene object is not the transform's target";
}

TEST_F(ShortcutsTest, DestroyingTheComponentEndsItsTween) {
  engine::CanvasGroup& group = item.AddComponent<engine::CanvasGroup>();
  Tween fade = DoFade(group, 0, 1);
  Tween move = DoLocalMove(transform, {5, 5, 5}, 1);
  world.Step(0.25f);
  // From here item, transform and group refer to destroyed objects, so the checks below use the
  // tween handles alone. No SetTarget was called: the shortcuts tie their tweens to the component
  // themselves.
  world.DestroyImmediate(item);
  world.Step(0.25f);
  EXPECT_FALSE(fade.IsActive());
  EXPECT_FALSE(move.IsActive());
}

}  // namespace
}  // namespace tween
