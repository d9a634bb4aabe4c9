// What Lua sees of the presentation toolkit.
#include <gtest/gtest.h>

#include <string>

#include "engine/culture.h"
#include "engine/lua/engine_lua.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/hsv_modifier.h"
#include "engine/ui/image.h"
#include "engine/ui/material.h"
#include "engine/ui/mesh_text.h"
#include "engine/ui/particle_system.h"
#include "engine/ui/renderer.h"
#include "engine/ui/text.h"
#include "engine/world.h"
#include "lua/error.h"
#include "lua/exports.h"
#include "lua/protected_call.h"
#include "lua/state.h"
#include "presentation/image_proxy.h"
#include "presentation/my_button_tween.h"
#include "presentation/my_button_tween_lua_bridge.h"
#include "presentation/particle_proxy.h"
#include "presentation/presentation_lua.h"
#include "presentation/renderer_group.h"
#include "presentation/screen_adapter.h"
#include "presentation/text_proxy.h"
#include "support/lua_chunks.h"
#include "tween/tween_lua.h"
#include "tween/tweens.h"

namespace {

// Drives the presentation toolkit from Lua chunks and checks the effect on the C++ objects, and in
// places the other way round. The constructor gathers the engine, tween and presentation exports
// and installs them in one Lua state, where chunks reach them through Host. Tests publish objects
// with SetGlobal, execute chunks with Run and advance tweens by stepping the world. Globals set by
// one chunk stay for the later chunks of the same test.
class PresentationLuaTest : public ::testing::Test {
 protected:
  PresentationLuaTest() {
    lua::Exports exports;
    RegisterEngineLua(exports);
    RegisterTweenLua(exports);
    RegisterPresentationLua(exports);
    // Has to follow the three registrations, since it installs what they have put into exports.
    lua::InstallHost(L, exports);
  }
  // The bridge slot is static and may hold a bridge backed by a Lua table. A destructor's body
  // runs before the members are destroyed, so the slot is released while L still exists.
  ~PresentationLuaTest() override { MyButtonTweenLuaBridge::Instance.reset(); }

  // lua_setglobal pops the pushed value, so the Lua stack is as high afterwards as before.
  template <class T>
  void SetGlobal(const char* name, T* value) {
    lua::Push(L, value);
    lua_setglobal(L, name);
  }
  // Runs a chunk that returns one string.
  std::string Run(const std::string& code) { return test_support::Eval(L, code); }

  engine::World world;
  // Declared after world and therefore destroyed before it, while the objects its globals refer to
  // still exist.
  lua::State L;
  engine::SceneObject& item = world.CreateSceneObject("item");
};

TEST_F(PresentationLuaTest, ProxyPropertiesWriteTheirTargetsAndCannotBeRead) {
  TextProxy& proxy = item.AddComponent<TextProxy>();
  engine::MeshText& text = world.CreateSceneObject("label").AddComponent<engine::MeshText>();
  // The null entry is an unset reference in the list, which writing the text has to pass over.
  proxy.textComponents = {&text, nullptr};
  SetGlobal("proxy", &proxy);
  Run("proxy.text = 'Level 2'");
  EXPECT_EQ(text.GetText(), "Level 2");
  // The failed read is raised inside Lua and arrives in C++ as lua::Error.
  EXPECT_THROW(Run("return proxy.text"), lua::Error);
}

TEST_F(PresentationLuaTest, RendererGroupAlphaReadsAndWrites) {
  engine::Material shared("glow", {"_Color", "_TintColor"});
  engine::Renderer& renderer = item.AddComponent<engine::Renderer>();
  renderer.SetSharedMaterial(&shared);
  RendererGroup& group = item.AddComponent<RendererGroup>();
  SetGlobal("group", &group);
  // 0.25 has an exact binary form, so it survives the trip through float and comes back as the
  // same text.
  EXPECT_EQ(Run("group.Alpha = 0.25 return group.Alpha"), "0.25");
  EXPECT_EQ(renderer.GetMaterial()->GetColor("_TintColor").a, 0.25f);
  Run("group:UpdateAlpha()");
  // The test has not filled this list: the group has found the item's Renderer by itself.
  EXPECT_EQ(Run("return #group.renderers"), "1");
}

TEST_F(PresentationLuaTest, ButtonFeedbackFieldsAndTheBridgeSlot) {
  MyButtonTween& tween = item.AddComponent<MyButtonTween>();
  SetGlobal("tween", &tween);
  EXPECT_EQ(Run("return tween.clickSoundConfig.AudioName"), "ui_click_normal");
  // The sound record is fetched, changed and assigned back as a whole, so the new volume reaches
  // the component without relying on a change made through the fetched value.
  Run("tween.clickSoundTiming = Host.MyButtonTween.ClickSoundTiming.Click "
      "local sound = tween.clickSoundConfig sound.VolumeScale = 0.5 tween.clickSoundConfig = sound "
      "tween.openTweenScale = false");
  EXPECT_EQ(tween.clickSoundTiming, MyButtonTween::ClickSoundTiming::Click);
  EXPECT_EQ(tween.clickSoundConfig.VolumeScale, 0.5f);
  EXPECT_FALSE(tween.openTweenScale);
  EXPECT_EQ(Run("return tween.isPressed"), "false");

  EXPECT_EQ(Run("return Host.MyButtonTweenLuaBridge.Instance"), "nil");
  // A plain Lua table serves as the bridge. Create takes self first, so the C++ arguments land in
  // go and target, and it notes whether the target equals the global set above.
  Run("made = {} Host.MyButtonTweenLuaBridge.Instance = { Create = function(self, go, target) "
      "made[#made + 1] = go.name .. ':' .. tostring(target == tween) end }");
  ASSERT_NE(MyButtonTweenLuaBridge::Instance, nullptr);
  MyButtonTweenLuaBridge::Instance->Create(item, tween);
  // The true shows that a component passed as an argument compares equal in Lua to the same one
  // pushed by SetGlobal.
  EXPECT_EQ(Run("return made[1]"), "item:true");
  EXPECT_EQ(Run("return type(Host.MyButtonTweenLuaBridge.Instance.Create)"), "function");
  Run("Host.MyButtonTweenLuaBridge.Instance = nil");
  EXPECT_EQ(MyButtonTweenLuaBridge::Instance, nullptr);
}

TEST_F(PresentationLuaTest, ScreenAdapterScaleAndLayers) {
  ScreenAdapter& adapter = item.AddComponent<ScreenAdapter>();
  SetGlobal("adapter", &adapter);
  SetGlobal("item", &item);
  EXPECT_EQ(Run("adapter.Scale = 1.5 return adapter.Scale"), "1.5");
  // Without a child, the last argument of SetLayer would have nothing to act on. The layer is
  // checked on the child to show that the flag got through.
  world.CreateSceneObject("child", &item);
  Run("Host.UIExtension.SetLayer(item, 5, true)");
  EXPECT_EQ(item.GetTransform().GetChild(0).GetSceneObject().Layer(), 5);
}

TEST_F(PresentationLuaTest, CountsOfBothKindsIntoBothTextsAndNilForEqualEnds) {
  // Floats are written in the current culture; under a German one the "1.5" below would be "1,5".
  engine::Culture::SetCurrent(engine::Culture());
  engine::Text& text = item.AddComponent<engine::Text>();
  engine::MeshText& mesh = world.CreateSceneObject("mesh").AddComponent<engine::MeshText>();
  SetGlobal("text", &text);
  SetGlobal("mesh", &mesh);
  EXPECT_EQ(Run("return Host.UIExtension.DONumber(text, 5, 5, 1)"), "nil");
  EXPECT_EQ(text.GetText(), "5");
  // How Lua writes the numbers decides the kind of count: 0 and 3 are integers and count in whole
  // numbers, whereas the 0.0 in the next chunk makes that count a float one, although its end is
  // an integer too.
  Run("whole = Host.UIExtension.DONumber(text, 0, 3, 1):SetEase(Host.Ease.Linear)");
  Run("float = Host.UIExtension.DONumber(mesh, 0.0, 3, 1, true):SetEase(Host.Ease.Linear)");
  world.Step(0.5f);
  EXPECT_EQ(text.GetText(), "2") << "whole numbers round: 1.5 is 2";
  EXPECT_EQ(mesh.GetText(), "1.5");
  EXPECT_EQ(Run("return whole:IsActive()"), "true");
  EXPECT_THROW(Run("Host.UIExtension.DONumber(item, 0, 1, 1)"), lua::Error) << "not a text";
}

TEST_F(PresentationLuaTest, TextFlickerAlphaAndRangeTweensChainFromLua) {
  engine::MeshText& mesh = item.AddComponent<engine::MeshText>();
  engine::CanvasGroup& group = item.AddComponent<engine::CanvasGroup>();
  engine::HsvModifier& modifier = item.AddComponent<engine::HsvModifier>();
  SetGlobal("mesh", &mesh);
  SetGlobal("group", &group);
  SetGlobal("modifier", &modifier);
  mesh.SetText("ab");
  Run("done = 0 Host.UIExtension.DOText(mesh, 'xyzw', 1):SetEase(Host.Ease.Linear)"
      ":OnComplete(function() done = done + 1 end)");
  Run("Host.UIExtension.DoAlpha(group, 0, 1):SetEase(Host.Ease.Linear)");
  Run("Host.UIExtension.DoRange(modifier, 0.5, 1, false):SetEase(Host.Ease.Linear)");
  world.Step(0.5f);
  // After half the time two of the four letters are in. The old text "ab" was two letters long, so
  // nothing of it is left to show.
  EXPECT_EQ(mesh.GetText(), "xy");
  EXPECT_EQ(group.GetAlpha(), 0.5f);
  // Halfway to 0.5, so 0.3 means that the range started at 0.1. Neither number is exact in binary,
  // hence the tolerance.
  EXPECT_NEAR(modifier.range, 0.3f, 1e-6f);
  world.Step(0.5f);
  EXPECT_EQ(Run("return done"), "1");
  EXPECT_THROW(Run("Host.UIExtension.DOText(mesh, 'a', 1, false, true, 99)"), lua::Error);

  Run("flicker = Host.UIExtension.DORandomNumber(mesh, 42, 0, 10, 0.5)");
  world.Step(0.25f);
  // Numbers from 0 to below 10 have a single digit and the final 42 has two, so the length tells
  // that the flicker is still running.
  EXPECT_EQ(mesh.GetText().size(), 1u);
  world.Step(0.5f);
  EXPECT_EQ(mesh.GetText(), "42");
  EXPECT_EQ(Run("return flicker:IsActive()"), "false");
}

TEST_F(PresentationLuaTest, ColoursCrossAsRecordsOrTablesOfTheirFields) {
  ImageProxy& proxy = item.AddComponent<ImageProxy>();
  engine::Image& image = world.CreateSceneObject("image").AddComponent<engine::Image>();
  proxy.ImageComponents = {&image};
  SetGlobal("proxy", &proxy);
  SetGlobal("image", &image);
  Run("proxy.color = Host.Color(1, 0, 0, 1)");
  EXPECT_EQ(image.GetColor(), engine::Color::Red());
  // Color32 counts from 0 to 255 where Color goes from 0 to 1, so 255 arrives as a full 1.
  Run("proxy.color32 = Host.Color32(0, 255, 0, 255)");
  EXPECT_EQ(image.GetColor(), engine::Color::Green());
  Run("proxy:DOColor({r = 0, g = 0, b = 0, a = 1}, Host.Color(1, 1, 1, 1), 1):SetEase(Host.Ease.Linear)");
  world.Step(0.5f);
  EXPECT_EQ(image.GetColor(), (engine::Color{0.5f, 0.5f, 0.5f, 1}));
  // The tween is half done and would go on writing the image's colour during the next steps.
  tween::Tweens::KillAll();

  // UIExtension.DOColor with and without a start.
  Run("Host.UIExtension.DOColor(image, Host.Color(0, 0, 1, 1), Host.Color(0, 0, 0, 1), "
      "1):SetEase(Host.Ease.Linear)");
  world.Step(0.5f);
  EXPECT_EQ(image.GetColor(), (engine::Color{0, 0, 0.5f, 1}));
  tween::Tweens::KillAll();
  // With no start given, the tween leaves from the shown {0, 0, 0.5, 1}, so halfway to {1, 0, 0.5,
  // 1} red is 0.5. The final true selects unscaled time, which lets it run at time scale 0.
  Run("Host.UIExtension.DOColor(image, Host.Color(1, 0, 0.5, 1), 1, true):SetEase(Host.Ease.Linear)");
  world.Time().SetTimeScale(0);
  world.Step(0.5f);
  EXPECT_EQ(image.GetColor(), (engine::Color{0.5f, 0, 0.5f, 1})) << "from its colour, on unscaled time";
  world.Time().SetTimeScale(1);
  EXPECT_THROW(Run("Host.UIExtension.DOColor(image, 'red', 1)"), lua::Error);

  ParticleProxy& particles = item.AddComponent<ParticleProxy>();
  engine::ParticleSystem& system = world.CreateSceneObject("fx").AddComponent<engine::ParticleSystem>();
  particles.ParticleComponents = {&system};
  SetGlobal("particles", &particles);
  Run("particles.startColor32 = Host.Color32(0, 0, 255, 255) particles:DOColorOverTrail(Host.Color(0, 0, 0, "
      "1), "
      "Host.Color(1, 1, 1, 1), 1)");
  EXPECT_EQ(system.StartColor().color(), engine::Color::Blue());
}

}  // namespace
