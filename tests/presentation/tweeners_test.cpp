// The texture-rectangle and size tweeners, and the slide-in.
#include <gtest/gtest.h>

#include "engine/animation_curve.h"
#include "engine/log.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "presentation/common_ui_move_enter.h"
#include "presentation/tween_size_delta.h"
#include "presentation/tween_texture_rect.h"
#include "tween/stepping_world.h"
#include "tween/tweens.h"

namespace {

using engine::Rect;
using engine::Vector3;

// Moves time by hand and checks what the tweeners have written to their targets at chosen moments.
// Begin sets up a tweener on the item, Step and Run advance the clock, and Sample evaluates a
// tweener directly, without a frame. The expected numbers follow from + (to - from) * factor, with
// the factor taken from the curve: TweenTextureRect lets it exceed 1, while TweenSizeDelta clamps
// it.
class TweenersTest : public tweentest::SteppingWorld {
 protected:
  engine::SceneObject& item = world.CreateSceneObject("item");
};

TEST_F(TweenersTest, TextureRectWithoutDurationAppliesTheRectAtOnceAndStaysDisabled) {
  engine::RawImage& image = item.AddComponent<engine::RawImage>();
  TweenTextureRect& tweener = TweenTextureRect::Begin(item, 0, {0, 0, 0.5f, 0.5f});
  EXPECT_EQ(image.UvRect(), (Rect{0, 0, 0.5f, 0.5f}));
  EXPECT_FALSE(tweener.Enabled());
  EXPECT_EQ(tweener.from, (Rect{1, 1, 1, 1})) << "the first use showed the old start first";
}

TEST_F(TweenersTest, TextureRectRunsFromWhatItShowsAndOvershootsWithItsCurve) {
  engine::RawImage& image = item.AddComponent<engine::RawImage>();
  TweenTextureRect& tweener = TweenTextureRect::Begin(item, 1, {0, 0, 2, 2});
  EXPECT_EQ(image.UvRect(), (Rect{1, 1, 1, 1})) << "from is shown on the first use";
  world.Step(0.5f);
  // Halfway from {1, 1, 1, 1} to {0, 0, 2, 2}: x and y are 1 - 0.5 = 0.5, width and height 1 + 0.5
  // = 1.5.
  EXPECT_EQ(image.UvRect(), (Rect{0.5f, 0.5f, 1.5f, 1.5f}));
  Run(1);
  EXPECT_EQ(image.UvRect(), (Rect{0, 0, 2, 2}));

  // A curve that overshoots to 1.5 halfway takes the rectangle past its end.
  TweenTextureRect::Begin(item, 1, {2, 2, 2, 2});
  // Begin reuses the tweener already on the item, so the reference from the first call still names
  // the running one.
  tweener.animationCurve = engine::AnimationCurve{{0, 0, 0, 0}, {0.5f, 1.5f, 0, 0}, {1, 1, 0, 0}};
  world.Step(0.5f);
  // The second run leaves from the shown {0, 0, 2, 2}. With a factor of 1.5, x and y become 0 + 2
  // * 1.5 = 3; width and height stay 2 because both ends agree.
  EXPECT_EQ(image.UvRect(), (Rect{3, 3, 2, 2}));
}

TEST_F(TweenersTest, TextureRectAddsAMissingRawImageWithAWarning) {
  // Has to exist before the tweener looks for its image, or the warning would be missed.
  engine::LogCapture log;
  TweenTextureRect& tweener = item.AddComponent<TweenTextureRect>();
  tweener.from = {0.25f, 0.25f, 0.5f, 0.5f};
  // Asking for the value counts as the first use: the image is added and given `from`, which is
  // then read back.
  EXPECT_EQ(tweener.value(), (Rect{0.25f, 0.25f, 0.5f, 0.5f}));
  ASSERT_NE(item.GetComponent<engine::RawImage>(), nullptr);
  EXPECT_TRUE(
      log.Contains(engine::LogLevel::Warning, "item has no RawImage component; adding one dynamically."));
  tweener.Cache();
  EXPECT_EQ(item.GetComponents<engine::RawImage>().size(), 1u) << "the first-use step runs once";
}

TEST_F(TweenersTest, SizeDeltaClampsTheFactorSoAnOvershootLandsOnTheEnd) {
  engine::RectTransform& rect = item.AddComponent<engine::RectTransform>();
  TweenSizeDelta& tweener = tween::PropertyTweener::Begin<TweenSizeDelta>(item, 1);
  tweener.from = {100, 50};
  tweener.to = {300, 70};
  tweener.animationCurve = engine::AnimationCurve{{0, 0, 0, 0}, {0.5f, 1.2f, 0, 0}, {1, 1, 0, 0}};
  tweener.Sample(0.5f, false);
  // Unclamped, the factor 1.2 would give a width of 100 + 200 * 1.2 = 340 and a height of 74.
  EXPECT_EQ(rect.SizeDelta(), (engine::Vector2{300, 70})) << "1.2 from the curve is exactly `to`";
  tweener.animationCurve = engine::AnimationCurve::StraightRamp();
  tweener.Sample(0.25f, false);
  EXPECT_EQ(rect.SizeDelta(), (engine::Vector2{150, 55}));

  // The rectangle is looked up again once the cached one is gone.
  world.DestroyImmediate(rect);
  // With no rectangle left, the size reads as zero instead of failing.
  EXPECT_EQ(tweener.value(), (engine::Vector2{0, 0}));
  engine::RectTransform& replacement = item.AddComponent<engine::RectTransform>();
  tweener.SetValue({8, 9});
  EXPECT_EQ(replacement.SizeDelta(), (engine::Vector2{8, 9}));
}

TEST_F(TweenersTest, MoveEnterStartsOnItsSideWithLeftAndTopWinning) {
  using D = CommonUIMoveEnter::DirectionType;
  CommonUIMoveEnter& move = item.AddComponent<CommonUIMoveEnter>();
  struct Case {
    D direction;
    Vector3 start;
  };
  // The two axes are decided separately, so a corner sets both. A value without a known side, such
  // as 0 or 1, gives the origin.
  const Case cases[] = {
      {D::Left | D::Top, {-100, 100, 0}}, {D::Left | D::Right, {-100, 0, 0}},
      {D::Top | D::Bottom, {0, 100, 0}},  {D::Right | D::Bottom, {100, -100, 0}},
      {static_cast<D>(0), {0, 0, 0}},     {static_cast<D>(1), {0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.direction));
    // Away from the origin on three axes, so that an expected 0 must have been written and cannot
    // be left over.
    item.GetTransform().SetLocalPosition({5, 5, 5});
    move.SetToStart(c.direction);
    EXPECT_EQ(item.GetTransform().LocalPosition(), c.start) << "z is always 0";
  }
  // Pins the flags as numbers, since a renumbering could go unnoticed where they are used by name.
  EXPECT_EQ(static_cast<int>(D::Left | D::Top), 10);
}

TEST_F(TweenersTest, MoveEnterSlidesToTheOriginAndASecondCallCompletesTheFirst) {
  using D = CommonUIMoveEnter::DirectionType;
  CommonUIMoveEnter& move = item.AddComponent<CommonUIMoveEnter>();
  move.DoMoveEnter(D::Left | D::Top);
  EXPECT_EQ(item.GetTransform().LocalPosition(), (Vector3{-100, 100, 0}));
  world.Step(0.125f);
  // Half the way after 0.125 seconds means that the slide takes 0.25, the time the last Run uses
  // up.
  EXPECT_EQ(item.GetTransform().LocalPosition(), (Vector3{-50, 50, 0})) << "eased by the straight ramp";
  // The next DoMoveEnter puts its own tween into _tweener, so the handle of the first is kept
  // here.
  tween::Tween first = move._tweener;

  // The first move jumps to its end before the second one starts from its own side.
  bool completed = false;
  // The position is checked inside the callback because, once DoMoveEnter returns, the second move
  // has already put the item on its own starting side.
  first.OnComplete([&] {
    completed = true;
    EXPECT_EQ(item.GetTransform().LocalPosition(), Vector3::Zero());
  });
  move.DoMoveEnter(D::Bottom);
  EXPECT_TRUE(completed);
  EXPECT_FALSE(first.IsActive());
  EXPECT_EQ(item.GetTransform().LocalPosition(), (Vector3{0, -100, 0}));
  Run(0.25f);
  EXPECT_EQ(item.GetTransform().LocalPosition(), Vector3::Zero());
  EXPECT_FALSE(move._tweener.IsActive());
}

}  // namespace
