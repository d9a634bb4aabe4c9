// Screen adaptation, sorting order, localized labels, the map's level backgrounds and the follower.
#include <gtest/gtest.h>

#include <string>

#include "boot/game_text.h"
#include "engine/platform/screen.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_data.h"
#include "engine/ui/image.h"
#include "engine/ui/mesh_text.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/renderer.h"
#include "engine/ui/text.h"
#include "presentation/hud_danm_follow.h"
#include "presentation/map_level_future_bg_tool.h"
#include "presentation/match_localization.h"
#include "presentation/screen_adapter.h"
#include "presentation/single_direction_scroll_view.h"
#include "presentation/ui_sorting_order.h"
#include "presentation/upper_case.h"
#include "tween/stepping_world.h"

namespace {

using engine::Vector3;

// Gives each test one ready object in the inherited stepping world, so a test adds just the
// components it needs. The resolution and the locale are process-wide and not part of that world,
// which is why the fixture has to put them back.
class LayoutTest : public tweentest::SteppingWorld {
 protected:
  // Runs after a failed test too, so a changed resolution or locale cannot leak into the next
  // test.
  ~LayoutTest() override {
    engine::Screen::Reset();
    GameText::LuaLocale.reset();
  }

  engine::SceneObject& item = world.CreateSceneObject("item");
  // Bound from item, so it has to stay declared after it: members are initialised in declaration
  // order.
  engine::Transform& transform = item.GetTransform();
};

// The expected factor runs linearly from 1 at the reference aspect, 1080 / 2337 = 0.46213, to the
// configured 1.2 at 9:16 = 0.5625, and is clamped at both ends. For 1080 x 2130 that is (0.50704 -
// 0.46213) / (0.5625 - 0.46213) = 0.4475 of the way, so 1 + 0.2 * 0.4475 = 1.0895.
TEST_F(LayoutTest, ScreenAdapterScalesWithTheScreensShape) {
  struct Case {
    int width;
    int height;
    float scale;
  };
  const Case cases[] = {
      {1080, 2337, 1.0f},     // the reference phone
      {1080, 2400, 1.0f},     // taller still
      {1080, 1920, 1.2f},     // 9:16
      {1080, 2130, 1.0895f},  // between: aspect 0.50704
      {1536, 2048, 1.2f},     // a tablet, beyond 9:16
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    engine::Screen::SetResolution(c.width, c.height);
    engine::SceneObject& panel = world.CreateSceneObject("panel");
    // Three different start values show that the factor multiplies the existing scale and does not
    // replace it: at 1080 x 1920 the x of 2 becomes 2.4 and the y of 1 becomes 1.2.
    panel.GetTransform().SetLocalScale({2, 1, 3});
    // The adapter acts when it is enabled, so the panel stays inactive until the scale has been
    // set.
    panel.SetActive(false);
    ScreenAdapter& adapter = panel.AddComponent<ScreenAdapter>();
    adapter.SetScale(1.2f);
    panel.SetActive(true);
    const Vector3 scale = panel.GetTransform().LocalScale();
    EXPECT_NEAR(scale.x, 2 * c.scale, 1e-4f);
    EXPECT_NEAR(scale.y, 1 * c.scale, 1e-4f);
    EXPECT_EQ(scale.z, 3) << "z is not scaled";
  }
}

TEST_F(LayoutTest, ScreenAdapterOffsetsAtEveryEnableAndRestoresWhenDisabled) {
  // This is 9:16, where the configured scale applies in full: the factor is exactly 2.
  engine::Screen::SetResolution(1080, 1920);
  transform.SetLocalPosition({10, 20, 30});
  item.SetActive(false);
  ScreenAdapter& adapter = item.AddComponent<ScreenAdapter>();
  adapter.SetPosition({1, 2, 3});
  adapter.SetScale(2);
  item.SetActive(true);
  EXPECT_EQ(transform.LocalPosition(), (Vector3{11, 22, 33}));
  EXPECT_EQ(transform.LocalScale(), (Vector3{2, 2, 1}));

  // Changes show at the next enable; the screen is the one of the component's creation.
  adapter.SetPosition({0, -5, 0});
  // At this aspect the factor would be 1, so the scale of 2 after the re-enable below shows that
  // the new resolution is not picked up.
  engine::Screen::SetResolution(1080, 2337);
  EXPECT_EQ(transform.LocalPosition(), (Vector3{11, 22, 33}));
  // Disabling has to restore the original pose, because the next enable adds its offset to
  // whatever it finds: 20 - 5 = 15, where an unrestored 22 would give 17.
  adapter.SetEnabled(false);
  EXPECT_EQ(transform.LocalPosition(), (Vector3{10, 20, 30}));
  EXPECT_EQ(transform.LocalScale(), Vector3::One());
  adapter.SetEnabled(true);
  EXPECT_EQ(transform.LocalPosition(), (Vector3{10, 15, 30}));
  EXPECT_EQ(transform.LocalScale(), (Vector3{2, 2, 1}));
}

// A drag through the points given, as the event system delivers it: one record, begin, drags, end.
class ScrollDrag {
 public:
  // Constructing a drag already begins it, at the start point from which the view measures the
  // lead.
  ScrollDrag(SingleDirectionScrollView& view, engine::Vector2 start) : view_(view) {
    event_.position = start;
    view_.OnBeginDrag(event_);
  }
  // Where the view lets the pointer be, after it pinned a coordinate.
  engine::Vector2 To(engine::Vector2 point) {
    // The raw point overwrites a coordinate pinned by the previous event, so the view has to pin
    // it anew each time. It does so by changing the record itself, which is why the position is
    // read back after the call.
    event_.position = point;
    view_.OnDrag(event_);
    return event_.position;
  }
  void End() { view_.OnEndDrag(event_); }

 private:
  // Not owned: the view has to outlive the drag.
  SingleDirectionScrollView& view_;
  engine::PointerEventData event_;
};

// The lead is the difference between the two distances from the start point, not the distance
// itself. A move of (6, 10) leads by 4 and stays free, while (6, 11) leads by 5 and locks to y.
TEST_F(LayoutTest, ADragLocksToTheAxisThatFirstLeadsByMoreThanFourPixels) {
  using V = engine::Vector2;
  SingleDirectionScrollView& view = item.AddComponent<SingleDirectionScrollView>();
  engine::RectTransform& content =
      world.CreateSceneObject("content", &item).AddComponent<engine::RectTransform>();
  view.content = &content;

  ScrollDrag across(view, {100, 100});
  EXPECT_EQ(across.To({110, 97}), (V{110, 100})) << "10 right, 3 down: horizontal, y pinned";
  EXPECT_EQ(view.dim, SingleDirectionScrollView::DIM_X);
  // The pointer is now 30 across and 50 up from the start, so y leads, but the axis chosen by the
  // first event holds until the drag ends.
  EXPECT_EQ(across.To({130, 150}), (V{130, 100})) << "every later event has the starting y";
  // The pinned record also drives the content: 130 - 100 = 30 along x, and nothing of the 50 along
  // y.
  EXPECT_EQ(content.AnchoredPosition(), (V{30, 0})) << "the content moved along x only";
  across.End();
  EXPECT_EQ(view.dim, SingleDirectionScrollView::DIM_NOT_INIT);

  // A second drag on the same view can choose its axis freely because the end of the first one
  // cleared dim.
  ScrollDrag diagonal(view, {0, 0});
  EXPECT_EQ(diagonal.To({3, -3}), (V{3, -3})) << "neither leads: unchanged";
  EXPECT_EQ(diagonal.To({6, 10}), (V{6, 10})) << "y leads by exactly 4: still unlocked";
  EXPECT_EQ(view.dim, SingleDirectionScrollView::DIM_NOT_INIT);
  EXPECT_EQ(diagonal.To({6, 11}), (V{0, 11})) << "by 5: vertical, x pinned";
  EXPECT_EQ(view.dim, SingleDirectionScrollView::DIM_Y);
  // x is now 40 away against 12 for y, yet the vertical lock stays.
  EXPECT_EQ(diagonal.To({-40, 12}), (V{0, 12}));
  diagonal.End();
}

TEST_F(LayoutTest, SortingOrderLiftsTheCanvasAndTheRendererBeforeTheFirstFrame) {
  engine::Canvas& canvas = item.AddComponent<engine::Canvas>();
  engine::Renderer& renderer = item.AddComponent<engine::Renderer>();
  item.AddComponent<UISortingOrder>();
  engine::SceneObject& bare = world.CreateSceneObject("bare");
  // With neither a canvas nor a renderer beside it, the component has nothing to lift; the step
  // below has to get through this case as well.
  bare.AddComponent<UISortingOrder>();
  // Adding the component changes nothing by itself; the order is written during the first step.
  EXPECT_EQ(canvas.SortingOrder(), 0);
  world.Step(0.125f);
  EXPECT_TRUE(canvas.OverrideSorting());
  EXPECT_EQ(canvas.SortingOrder(), 15);
  EXPECT_EQ(renderer.SortingOrder(), 15);
}

// Ties go to the even neighbour: 30.5 becomes 30 and 31.5 becomes 32, where rounding half up would
// give 31 for the first. The 14 expected for de_de is the size the label had before the step.
TEST_F(LayoutTest, TheLabelTakesItsLanguagesFontSizeRoundedHalfToEven) {
  struct Case {
    const char* locale;
    float size;
    int uiSize;
  };
  const Case cases[] = {{"ru_ru", 30.5f, 30},
                        {"ru_ru", 31.5f, 32},
                        {"ru_ru", 30.4f, 30},
                        {"ja_jp", 22, 22},
                        {"de_de", 40, 14}};  // outside the six: left alone
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.locale << " " << c.size);
    GameText::LuaLocale = c.locale;
    engine::SceneObject& label = world.CreateSceneObject("label");
    engine::Text& text = label.AddComponent<engine::Text>();
    MatchLocalization& localization = label.AddComponent<MatchLocalization>();
    // Both languages get the same value, so a case needs to name just its locale and one size.
    localization.RussianFrontSize = c.size;
    localization.JapaneseFrontSize = c.size;
    world.Step(0.125f);
    EXPECT_EQ(text.FontSize(), c.uiSize);
  }
}

TEST_F(LayoutTest, TheTextMeshTextTakesTheSizeAsItsAutoSizeBoundsAndCapitalsAsAStyle) {
  GameText::LuaLocale = "en_us";
  engine::MeshText& text = item.AddComponent<engine::MeshText>();
  text.SetText("Play");
  text.SetEnableAutoSizing(true);
  text.SetFontSizeMin(30);
  text.SetFontSizeMax(72);
  text.SetFontStyle(engine::FontStyles::Bold);
  MatchLocalization& localization = item.AddComponent<MatchLocalization>();
  // A half value on purpose: the whole-number text label of the previous test would round it to
  // 24, while this kind of label keeps the fraction.
  localization.EnglishFrontSize = 24.5f;
  localization.lettersUpper = true;
  world.Step(0.125f);
  EXPECT_EQ(text.FontSize(), 24.5f) << "not rounded";
  // The minimum of 30 lies above the new size and the maximum of 72 too, so auto-sizing could
  // otherwise move the label away from 24.5. With both bounds at the size it has no room left.
  EXPECT_EQ(text.FontSizeMin(), 24.5f) << "lowered to the size";
  EXPECT_EQ(text.FontSizeMax(), 24.5f);
  // The capitals flag is added to the style, so the bold set before it survives.
  EXPECT_EQ(static_cast<int>(text.FontStyle()), 17) << "bold and the capitals flag";
  EXPECT_EQ(text.GetText(), "Play") << "the text itself is kept";

  // Without auto-sizing the bounds stay; a minimum already below the size too.
  engine::MeshText& fixed = world.CreateSceneObject("fixed").AddComponent<engine::MeshText>();
  fixed.SetFontSizeMin(10);
  MatchLocalization& other = fixed.GetSceneObject().AddComponent<MatchLocalization>();
  other.EnglishFrontSize = 24;
  world.Step(0.125f);
  EXPECT_EQ(fixed.FontSize(), 24);
  EXPECT_EQ(fixed.FontSizeMin(), 10);
  EXPECT_EQ(fixed.FontSizeMax(), 72);
}

TEST_F(LayoutTest, CapitalsApplyEvenOutsideTheSixLocales) {
  GameText::LuaLocale = "de_de";
  engine::Text& text = item.AddComponent<engine::Text>();
  text.SetText("привет, straße");
  MatchLocalization& localization = item.AddComponent<MatchLocalization>();
  localization.lettersUpper = true;
  // An active Chinese configuration must not be picked up under de_de, so mRectConfig has to stay
  // empty below.
  localization.ChineseRectConfig.Active = true;
  world.Step(0.125f);
  // The mapping goes character by character and keeps the length, so ß stays as it is and does not
  // become SS.
  EXPECT_EQ(text.GetText(), "ПРИВЕТ, STRAßE");
  EXPECT_EQ(localization.mFrontSize, 0);
  EXPECT_FALSE(localization.mRectConfig.has_value());
}

TEST_F(LayoutTest, ARectConfigIsAddedWithIsOffsetAndSetWithout) {
  GameText::LuaLocale = "zh_cn";
  engine::RectTransform& rect = item.AddComponent<engine::RectTransform>();
  rect.SetAnchoredPosition3D({5, 5, 0});
  transform.SetLocalEulerAngles({0, 0, 350});
  transform.SetLocalScale({2, 2, 2});
  MatchLocalization& offset = item.AddComponent<MatchLocalization>();
  // In order: active, offset or set, position, angles, scale. As an offset each part is added to
  // the present value, so the zero scale means no change; as a set value it would shrink the item
  // to nothing.
  offset.ChineseRectConfig = {true, true, {0, 10, 0}, {0, 0, 20}, {0, 0, 0}};
  world.Step(0.125f);
  EXPECT_EQ(rect.AnchoredPosition3D(), (Vector3{5, 15, 0})) << "up 10";
  EXPECT_NEAR(transform.LocalEulerAngles().z, 10, 1e-3f) << "350 + 20, round the circle";
  EXPECT_EQ(transform.LocalScale(), (Vector3{2, 2, 2})) << "a zero scale offset leaves the scale";

  engine::SceneObject& other = world.CreateSceneObject("other");
  engine::RectTransform& placed = other.AddComponent<engine::RectTransform>();
  other.GetTransform().SetLocalScale({2, 2, 2});
  MatchLocalization& set = other.AddComponent<MatchLocalization>();
  set.ChineseRectConfig = {true, false, {0, 10, 0}, {0, 0, 0}, {0.5f, 0.5f, 1}};
  // Values that would stand out at once if the configuration of another language were applied
  // under zh_cn.
  set.EnglishRectConfig = {true, false, {99, 99, 99}, {0, 0, 0}, {9, 9, 9}};
  world.Step(0.125f);
  EXPECT_EQ(placed.AnchoredPosition3D(), (Vector3{0, 10, 0}));
  // Replaced, not added: 2 + 0.5 would give 2.5.
  EXPECT_EQ(other.GetTransform().LocalScale(), (Vector3{0.5f, 0.5f, 1}));

  // An inactive configuration moves nothing.
  engine::SceneObject& still = world.CreateSceneObject("still");
  engine::RectTransform& kept = still.AddComponent<engine::RectTransform>();
  MatchLocalization& inactive = still.AddComponent<MatchLocalization>();
  inactive.ChineseRectConfig = {false, false, {0, 10, 0}, {0, 0, 0}, {0.5f, 0.5f, 1}};
  world.Step(0.125f);
  EXPECT_EQ(kept.AnchoredPosition3D(), Vector3::Zero());
}

TEST_F(LayoutTest, UpperCaseCoversTheAlphabetsOfTheGame) {
  struct Case {
    const char* text;
    const char* upper;
  };
  // Several rows have capitals outside the block of their small letter or share one: ÿ becomes Ÿ,
  // the dotless ı becomes a plain I, and the final ς becomes the same Σ as σ. Chinese characters
  // have no case and pass through. The literals with \xff are split because a following b would be
  // read as another hex digit.
  const Case cases[] = {
      {"abc xyz 123", "ABC XYZ 123"},
      {"éàüÿ", "ÉÀÜŸ"},
      {"ąčęłńőž ı", "ĄČĘŁŃŐŽ I"},
      {"αβγ ςάώ", "ΑΒΓ ΣΆΏ"},
      {"ёжик щука", "ЁЖИК ЩУКА"},
      {"魔法飞船 ｇｏ", "魔法飞船 ＧＯ"},
      {"a\xff"
       "b",
       "A\xff"
       "B"},  // not UTF-8: kept
  };
  for (const Case& c : cases) EXPECT_EQ(presentation_detail::UpperCase(c.text), c.upper) << c.text;
}

TEST_F(LayoutTest, TheLevelBackgroundToolColoursScalesAndChangesIcons) {
  MapLevelFutureBgTool& tool = item.AddComponent<MapLevelFutureBgTool>();
  engine::Image& background = world.CreateSceneObject("bg").AddComponent<engine::Image>();
  engine::Image& icon = world.CreateSceneObject("icon").AddComponent<engine::Image>();
  tool.FutureBg = &background;
  // The empty slot checks that ChangeIcon skips null entries and still reaches the real ones.
  tool.icons = {&icon, nullptr};
  engine::Sprite boss("boss");
  tool.ChangeFutureBgColor({1, 1, 1, 0.5f});
  tool.ChangeScale(0.65f);
  tool.ChangeIcon(&boss);
  EXPECT_EQ(background.GetColor(), (engine::Color{1, 1, 1, 0.5f}));
  // The scale goes to the tool's own object, on all three axes, and not to FutureBg.
  EXPECT_EQ(transform.LocalScale(), (Vector3{0.65f, 0.65f, 0.65f}));
  EXPECT_EQ(icon.GetSprite(), &boss);
}

TEST_F(LayoutTest, TheFollowerTakesItsTargetsWorldPositionEveryFrame) {
  engine::SceneObject& parent = world.CreateSceneObject("parent");
  // The parent's offset makes world and local position differ: a follower copying the local one
  // would end at (1, 2, 3) and not at (101, 2, 3).
  parent.GetTransform().SetLocalPosition({100, 0, 0});
  engine::SceneObject& target = world.CreateSceneObject("target", &parent);
  target.GetTransform().SetLocalPosition({1, 2, 3});
  Hud_Danm_Follow& follow = item.AddComponent<Hud_Danm_Follow>();
  world.Step(0.125f);
  EXPECT_EQ(transform.Position(), Vector3::Zero()) << "no target: it stays";
  follow.Target = &target.GetTransform();
  world.Step(0.125f);
  EXPECT_EQ(transform.Position(), (Vector3{101, 2, 3}));
  // Moving the target after the first copy shows that the position is taken again in the next
  // step.
  target.GetTransform().SetLocalPosition({0, 0, 0});
  world.Step(0.125f);
  EXPECT_EQ(transform.Position(), (Vector3{100, 0, 0}));
}

}  // namespace
