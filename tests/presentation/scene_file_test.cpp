// The toolkit's components placed by scene files, with their editor fields.
#include "engine/scene/scene_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/scene_error.h"
#include "engine/scene/scene_types.h"
#include "engine/ui/mesh_text.h"
#include "engine/ui/ui_scene_types.h"
#include "engine/world.h"
#include "presentation/match_localization.h"
#include "presentation/my_button_offset.h"
#include "presentation/my_button_tween.h"
#include "presentation/presentation_scene_types.h"
#include "presentation/screen_adapter.h"
#include "presentation/text_proxy.h"
#include "presentation/tween_texture_rect.h"

namespace {

// Loads scenes written as JSON text and checks that the presentation components arrive with the
// field values from that text. The constructor registers the engine's UI types and the
// presentation types in one table; Load parses a text against this table, instantiates it in the
// fixture's world and hands back the root objects. The tests then fetch components from those
// roots and compare their fields, or expect a SceneError where a text must be refused.
class PresentationSceneTest : public ::testing::Test {
 protected:
  PresentationSceneTest() {
    engine::RegisterUiSceneTypes(types);
    RegisterPresentationSceneTypes(types);
  }

  // Parsing and instantiating both happen here, so a SceneError from either step reaches the
  // calling test. The returned pointers own nothing: the objects live in world until it destroys
  // them.
  std::vector<engine::SceneObject*> Load(const std::string& text) {
    return engine::SceneFile::Parse(text, "test.scene.json", types).Instantiate(world);
  }

  engine::SceneTypes types;
  engine::World world;
};

TEST_F(PresentationSceneTest, EveryComponentCanBePlacedWithoutFields) {
  // The names are matched as text at run time. A component that is renamed or no longer registered
  // still compiles and shows up as a failure of this loop.
  const char* names[] = {"SceneObjectProxy",
                         "GraphicProxy",
                         "ImageProxy",
                         "TextureImageProxy",
                         "ParticleProxy",
                         "TextProxy",
                         "TweenerProxy",
                         "HsvEffectProxy",
                         "RendererGroup",
                         "PositionTweener",
                         "ScaleTweener",
                         "TweenTextureRect",
                         "TweenSizeDelta",
                         "CommonUIMoveEnter",
                         "MyButtonTween",
                         "MyButtonOffset",
                         "MyButtonScale",
                         "ScreenAdapter",
                         "SingleDirectionScrollView",
                         "UISortingOrder",
                         "MatchLocalization",
                         "MapFutureBgTool",
                         "MapLevelFutureBgTool",
                         "Hud_Danm_Follow"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    // Raw strings spare the escaping of the JSON quotes. For TextProxy the text becomes
    // {"objects": [{"name": "o", "components": [{"type": "TextProxy"}]}]}.
    const std::string text =
        std::string(R"({"objects": [{"name": "o", "components": [{"type": ")") + name + R"("}]}]})";
    std::vector<engine::SceneObject*> roots = Load(text);
    ASSERT_EQ(roots.size(), 1u);
    // Removed at once, so that a component is not loaded into a world still holding the previous
    // one.
    world.DestroyImmediate(*roots[0]);
  }
  EXPECT_THROW(Load(R"({"objects": [{"name": "o", "components": [{"type": "MyButtonToolBase"}]}]})"),
               engine::SceneError)
      << "the tools' base is abstract";
}

// One scene covers the kinds of value a field can hold: numbers, flags, enums, nested records,
// vectors, rectangles, curves and references. Some fields are left out on purpose, to show that
// they keep their defaults.
TEST_F(PresentationSceneTest, EditorFieldsRecordsAndReferencesAreSet) {
  // The ids exist for the references: "ref" names an object by its id and "component" picks what
  // is meant on it.
  std::vector<engine::SceneObject*> roots = Load(R"({"objects": [
    {"id": "label", "name": "Label", "components": [
      {"type": "MeshText", "fields": {"text": "old"}},
      {"type": "MatchLocalization", "fields": {"RussianFrontSize": 30.5, "lettersUpper": true,
        "RussianFrontAssetType": 1,
        "RussianRectConfig": {"Active": true, "IsOffset": true, "AnchoredPosition": [0, 10, 0]}}}]},
    {"id": "button", "name": "Button", "components": [
      {"type": "Button"},
      {"type": "MyButtonTween", "fields": {"useCommonConfig": false, "clickSoundTiming": 3,
        "clickSoundConfig": {"AudioName": "ui_click_soft", "VolumeScale": 0.5},
        "offsetConfig": {"pressed": [0, -3, 0], "duration": 0.2,
          "animationCurve": [{"time": 0, "value": 0}, {"time": 1, "value": 1}]}}},
      {"type": "MyButtonOffset", "fields": {"duration": 0.3, "useTimeScale": false, "useCommonConfig": false,
        "tweenTarget": {"ref": "label", "component": "Transform"}}},
      {"type": "TweenTextureRect", "fields": {"duration": 2, "method": 3, "to": [0, 0, 0.5, 0.5]}},
      {"type": "ScreenAdapter", "fields": {"m_position": [1, 2, 3], "m_scale": 1.2}},
      {"type": "TextProxy", "fields": {"textComponents": [{"ref": "label", "component": "MeshText"}, null]}}]}]})");
  ASSERT_EQ(roots.size(), 2u);
  engine::SceneObject& label = *roots[0];
  engine::SceneObject& button = *roots[1];

  auto* localization = label.GetComponent<MatchLocalization>();
  ASSERT_NE(localization, nullptr);
  EXPECT_EQ(localization->RussianFrontSize, 30.5f);
  EXPECT_TRUE(localization->lettersUpper);
  // Enums are written as their integers: 1 becomes Bold here, and further down 3 becomes Click for
  // the sound timing and EaseInOut for the method. Renumbering such an enum would change what a
  // saved scene means.
  EXPECT_EQ(localization->RussianFrontAssetType, MatchLocalization::FrontAssetType::Bold);
  EXPECT_TRUE(localization->RussianRectConfig.Active);
  EXPECT_EQ(localization->RussianRectConfig.AnchoredPosition, (engine::Vector3{0, 10, 0}));
  EXPECT_EQ(localization->RussianRectConfig.LocalScale, engine::Vector3::One()) << "the record's default";

  auto* tween = button.GetComponent<MyButtonTween>();
  ASSERT_NE(tween, nullptr);
  EXPECT_FALSE(tween->useCommonConfig);
  EXPECT_EQ(tween->clickSoundTiming, MyButtonTween::ClickSoundTiming::Click);
  EXPECT_EQ(tween->clickSoundConfig.AudioName, "ui_click_soft");
  EXPECT_EQ(tween->offsetConfig.pressed, (engine::Vector3{0, -3, 0}));
  // An exact comparison: the 0.2 of the text has to end up as the same float as the literal.
  EXPECT_EQ(tween->offsetConfig.duration, 0.2f);
  EXPECT_EQ(tween->scaleConfig.duration, 0) << "left out: the constructor's";

  auto* offset = button.GetComponent<MyButtonOffset>();
  ASSERT_NE(offset, nullptr);
  EXPECT_EQ(offset->duration, 0.3f);
  EXPECT_FALSE(offset->useTimeScale);
  // The target sits on the other root object, so references reach across the roots of a scene.
  EXPECT_EQ(offset->tweenTarget.Get(), &label.GetTransform()) << "a field of the base";

  auto* texture = button.GetComponent<TweenTextureRect>();
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->duration, 2) << "a field of the property tweener base";
  EXPECT_EQ(texture->method, tween::PropertyTweener::Method::EaseInOut);
  EXPECT_EQ(texture->to, (engine::Rect{0, 0, 0.5f, 0.5f}));
  EXPECT_EQ(texture->from, (engine::Rect{1, 1, 1, 1}));

  auto* adapter = button.GetComponent<ScreenAdapter>();
  ASSERT_NE(adapter, nullptr);
  // The scene uses the names m_position and m_scale, while code reads the values through these
  // methods.
  EXPECT_EQ(adapter->Position(), (engine::Vector3{1, 2, 3}));
  EXPECT_EQ(adapter->Scale(), 1.2f);

  auto* proxy = button.GetComponent<TextProxy>();
  ASSERT_NE(proxy, nullptr);
  ASSERT_EQ(proxy->textComponents.size(), 2u);
  EXPECT_EQ(proxy->textComponents[0].Get(), label.GetComponent<engine::MeshText>());
  // A null in the list keeps its place instead of being dropped, which is why two entries are
  // expected above. SetText below therefore has to pass over an empty entry.
  EXPECT_EQ(proxy->textComponents[1].Get(), nullptr);
  proxy->SetText("new");
  EXPECT_EQ(label.GetComponent<engine::MeshText>()->GetText(), "new");
}

TEST_F(PresentationSceneTest, AFieldOfTheWrongKindIsNamed) {
  // EXPECT_THROW would be satisfied by a SceneError with some other message. Catching it by hand
  // lets the test look for the field's name, and FAIL covers a load that wrongly succeeds.
  try {
    Load(R"({"objects": [{"name": "o", "components": [{"type": "CommonUIMoveEnter",
      "fields": {"Duration": "long"}}]}]})");
    FAIL() << "loaded";
  } catch (const engine::SceneError& error) {
    EXPECT_NE(std::string(error.what()).find("Duration"), std::string::npos) << error.what();
  }
}

}  // namespace
