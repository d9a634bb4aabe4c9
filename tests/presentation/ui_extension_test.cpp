// UIExtension: counting numbers and their formats, the flicker, layers, colour, alpha and range tweens,
// text reveals and add-if-missing.
#include "presentation/ui_extension.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/culture.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/hsv_modifier.h"
#include "engine/ui/image.h"
#include "engine/ui/mesh_text.h"
#include "engine/ui/text.h"
#include "tween/stepping_world.h"
#include "tween/tweens.h"

namespace {

using engine::Color;

// Exercises the UIExtension helpers on text, image and group components in a world whose time is
// stepped by hand. A helper starts a tween and returns it, or returns nothing for a count with
// equal ends; tests that need simple values in between choose linear easing, step the clock and
// read the component. The current culture is shared by the whole process and decides how floats
// are written, so the fixture saves it, switches to the invariant one and restores the saved one
// at the end.
class UIExtensionTest : public tweentest::SteppingWorld {
 protected:
  // Whatever the machine's locale: the invariant culture, unless a test sets another.
  UIExtensionTest() { engine::Culture::SetCurrent(engine::Culture()); }
  ~UIExtensionTest() override { engine::Culture::SetCurrent(before_); }

  engine::SceneObject& label = world.CreateSceneObject("label");
  engine::Text& text = label.AddComponent<engine::Text>();
  engine::MeshText& meshText = world.CreateSceneObject("mesh").AddComponent<engine::MeshText>();

 private:
  // Members are initialised before the constructor's body runs, so this holds the culture from
  // before the switch.
  engine::Culture before_ = engine::Culture::Current();
};

TEST_F(UIExtensionTest, EqualEndsAreNoCountButShowTheEndAtOnce) {
  text.SetText("old");
  EXPECT_FALSE(UIExtension::DONumber(text, 5, 5, 1).has_value());
  EXPECT_EQ(text.GetText(), "5");
  // The ends differ by about 1e-6, below the limit of 1e-5. The end is written with seven
  // significant digits, which leaves "10".
  EXPECT_FALSE(UIExtension::DONumber(meshText, 10.0f, 10.000001f, 1).has_value());
  EXPECT_EQ(meshText.GetText(), "10");
  EXPECT_FALSE(UIExtension::DONumber(text, -2.5f, -2.500005f, 1).has_value()) << "within 1e-5";
  EXPECT_EQ(text.GetText(), "-2.500005");
  EXPECT_TRUE(UIExtension::DONumber(text, 1.0f, 1.0001f, 1).has_value()) << "beyond 1e-5";
  // The three equal pairs have left no tween behind; the one counted here comes from the last
  // call.
  EXPECT_EQ(tween::Tweens::TotalActive(), 1);
}

TEST_F(UIExtensionTest, ACountStartsFromItsStartWhateverTheTextShowsAndEndsOnTheEnd) {
  struct Case {
    float start;
    float end;
    bool whole;
    const char* halfway;
    const char* last;
  };
  // The cases cover counting up, down and across zero. For the last one the linear halfway value
  // is -3 + 6 * 0.5 = 0.
  const Case cases[] = {
      {0, 100, true, "50", "100"},
      {0, 10, false, "5", "10"},
      {10, 0, false, "5", "0"},
      {-3, 3, true, "0", "3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.start << " to " << c.end << (c.whole ? " whole" : " float"));
    for (engine::Text* target : {&text}) {
      // A number outside the counted ranges, so that a count starting from the shown text would
      // give a different halfway value.
      target->SetText("999");
      // The argument types choose the overload: the casts to int give a whole-number count, plain
      // floats a float one.
      std::optional<tween::Tweener> count =
          c.whole ? UIExtension::DONumber(*target, static_cast<int>(c.start), static_cast<int>(c.end), 1)
                  : UIExtension::DONumber(*target, c.start, c.end, 1);
      ASSERT_TRUE(count.has_value());
      count->SetEase(tween::Ease::Linear);
      EXPECT_EQ(target->GetText(), "999") << "nothing before the next frame";
      world.Step(0.5f);
      EXPECT_EQ(target->GetText(), c.halfway);
      Run(1);
      EXPECT_EQ(target->GetText(), c.last);
    }
  }
  // The text mesh text counts the same way.
  UIExtension::DONumber(meshText, 0, 8, 1)->SetEase(tween::Ease::Linear);
  world.Step(0.25f);
  EXPECT_EQ(meshText.GetText(), "2");
}

// Floats follow the device's culture; whole numbers are plain digits in every culture.
TEST_F(UIExtensionTest, CountedNumbersAreWrittenInTheDevicesCulture) {
  struct Case {
    const char* culture;
    const char* half;
    const char* big;
  };
  // Seven significant digits turn 12345678 into 1.234568E+07; among these cultures just the
  // decimal separator differs.
  const Case cases[] = {
      {"en-US", "2.5", "1.234568E+07"}, {"de-DE", "2,5", "1,234568E+07"}, {"ru-RU", "2,5", "1,234568E+07"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.culture);
    engine::Culture::SetCurrent(engine::Culture::FromName(c.culture));
    // Equal ends write the number at once, so the format can be checked without stepping time.
    UIExtension::DONumber(text, 2.5f, 2.5f, 1);
    EXPECT_EQ(text.GetText(), c.half);
    UIExtension::DONumber(meshText, 12345678.0f, 12345678.0f, 1);
    EXPECT_EQ(meshText.GetText(), c.big);
    UIExtension::DONumber(text, -1234567, -1234567, 1);
    EXPECT_EQ(text.GetText(), "-1234567") << "no grouping";
    UIExtension::DONumber(text, 0.0f, 1.0f, 1)->SetEase(tween::Ease::Linear);
    world.Step(0.25f);
    // The second character of "2,5" is the culture's separator, so a quarter of the way from 0 to
    // 1 is expected as "0,25" in German.
    EXPECT_EQ(text.GetText(), std::string("0") + (c.half[1]) + "25") << "while counting too";
    // Stops the unfinished count, which would otherwise go on writing into the text during the
    // next culture's step.
    tween::Tweens::KillAll();
  }
}

TEST_F(UIExtensionTest, TheFlickerNeverReachesItsMaximumAndEndsOnTheFinalValue) {
  // The final 7 lies outside the bounds of 10 and 20, so it can be taken out of the collected
  // numbers without hiding a flicker value.
  UIExtension::DORandomNumber(meshText, 7, 10, 20, 2);
  std::set<std::string> shown;
  // Two seconds in steps of 1/128 take about 256 frames. The limit of 1000 makes a flicker that
  // does not end fail the test instead of hanging it.
  for (int frame = 0; frame < 1000 && tween::Tweens::TotalActive() > 0; ++frame) {
    world.Step(1.0f / 128);
    shown.insert(meshText.GetText());
  }
  EXPECT_EQ(meshText.GetText(), "7");
  shown.erase("7");
  EXPECT_GT(shown.size(), 5u) << "it flickers";
  for (const std::string& number : shown) {
    const int value = std::stoi(number);
    EXPECT_GE(value, 10);
    EXPECT_LT(value, 20);
  }
  Run(1);
  EXPECT_EQ(meshText.GetText(), "7") << "and keeps it";

  // Equal bounds show that number.
  UIExtension::DORandomNumber(meshText, 1, 4, 4, 1);
  world.Step(0.25f);
  // With the upper bound excluded, 4 to 4 would hold no number at all; the lower bound is shown
  // instead.
  EXPECT_EQ(meshText.GetText(), "4");
}

TEST_F(UIExtensionTest, TheFlickerOnUnscaledTimeRunsWhileTimeStandsStill) {
  world.Time().SetTimeScale(0);
  UIExtension::DORandomNumber(meshText, 3, 0, 2, 0.5f, true);
  // This one keeps to scaled time, which stands still. Its final 4 is beyond the bounds of 0 and
  // 2, so the absence of "4" shows that it has not ended.
  UIExtension::DORandomNumber(text.GetSceneObject().AddComponent<engine::MeshText>(), 4, 0, 2, 0.5f);
  Run(1);
  EXPECT_EQ(meshText.GetText(), "3");
  EXPECT_NE(text.GetSceneObject().GetComponent<engine::MeshText>()->GetText(), "4");
}

TEST_F(UIExtensionTest, SetLayerReachesTheWholeSubtreeOnlyWhenAsked) {
  engine::SceneObject& child = world.CreateSceneObject("child", &label);
  engine::SceneObject& grandchild = world.CreateSceneObject("grandchild", &child);
  // The grandchild then hangs below an inactive object, so a walk that skipped inactive children
  // would miss both.
  child.SetActive(false);
  UIExtension::SetLayer(label, 5, false);
  EXPECT_EQ(label.Layer(), 5);
  EXPECT_EQ(child.Layer(), 0);
  UIExtension::SetLayer(label, 7, true);
  EXPECT_EQ(label.Layer(), 7);
  EXPECT_EQ(child.Layer(), 7) << "inactive ones too";
  EXPECT_EQ(grandchild.Layer(), 7);
}

TEST_F(UIExtensionTest, ColourAlphaAndRangeTweensStartWhereTheyShould) {
  engine::Image& image = world.CreateSceneObject("image").AddComponent<engine::Image>();
  // Green is neither end of the first tween: had it started from the image's own colour, halfway
  // would show green and no red.
  image.SetColor(Color::Green());
  UIExtension::DOColor(image, Color::Red(), Color::Blue(), 1).SetEase(tween::Ease::Linear);
  world.Step(0.5f);
  EXPECT_EQ(image.GetColor(), (Color{0.5f, 0, 0.5f, 1})) << "from the given start";
  // Lets the first tween finish on blue, from which the next one, without a given start, has to
  // leave.
  Run(1);
  UIExtension::DOColor(image, Color::White(), 1).SetEase(tween::Ease::Linear);
  world.Step(0.5f);
  EXPECT_EQ(image.GetColor(), (Color{0.5f, 0.5f, 1, 1})) << "from the colour it had";

  engine::CanvasGroup& group = world.CreateSceneObject("group").AddComponent<engine::CanvasGroup>();
  group.SetAlpha(0.5f);
  engine::HsvModifier& modifier = group.GetSceneObject().AddComponent<engine::HsvModifier>();
  modifier.range = 2;
  UIExtension::DoAlpha(group, 1, 1).SetEase(tween::Ease::Linear);
  UIExtension::DoRange(modifier, 0, 1).SetEase(tween::Ease::Linear);
  world.Step(0.5f);
  EXPECT_EQ(group.GetAlpha(), 0.75f);
  EXPECT_EQ(modifier.range, 1);
  // Kill returns how many tweens it stopped. Group and modifier sit on one object, yet their
  // tweens are found separately, because the component and not the object is the target.
  EXPECT_EQ(tween::Tweens::Kill(group), 1) << "the group is the target";
  EXPECT_EQ(tween::Tweens::Kill(modifier), 1);
}

TEST_F(UIExtensionTest, DOTextRevealsOverTheCurrentTextAndTargetsTheText) {
  meshText.SetText("abcd");
  UIExtension::DOText(meshText, "wxyz", 1).SetEase(tween::Ease::Linear);
  world.Step(0.5f);
  // Half of the four letters are replaced from the left, and the rest of the old text stays until
  // its turn.
  EXPECT_EQ(meshText.GetText(), "wxcd");
  EXPECT_EQ(tween::Tweens::Kill(meshText), 1);
}

TEST_F(UIExtensionTest, AddMissingComponentReturnsTheLiveOneOrAddsOne) {
  engine::Image& first = UIExtension::AddMissingComponent<engine::Image>(label.GetTransform());
  EXPECT_EQ(&UIExtension::AddMissingComponent<engine::Image>(label), &first);
  // Destroy, unlike DestroyImmediate, leaves the component in the object's list for now. That is
  // why two images are counted at the end, although the lookup passes over the first.
  world.Destroy(first);
  engine::Image& second = UIExtension::AddMissingComponent<engine::Image>(label);
  EXPECT_NE(&second, &first) << "one being destroyed does not count";
  EXPECT_EQ(label.GetComponents<engine::Image>().size(), 2u);
}

}  // namespace
