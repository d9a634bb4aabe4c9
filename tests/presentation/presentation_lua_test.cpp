// What Lua sees of the presentation toolkit.
#include "presentation/presentation_lua.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/lua/engine_lua.h"
#include "engine/ui/material.h"
#include "engine/ui/mesh_text.h"
#include "engine/ui/renderer.h"
#include "engine/world.h"
#include "lua/error.h"
#include "lua/exports.h"
#include "lua/protected_call.h"
#include "lua/state.h"
#include "presentation/my_button_tween.h"
#include "presentation/my_button_tween_lua_bridge.h"
#include "presentation/renderer_group.h"
#include "presentation/screen_adapter.h"
#include "presentation/text_proxy.h"

namespace {

class PresentationLuaTest : public ::testing::Test {
 protected:
  PresentationLuaTest() {
    lua::Exports exports;
    RegisterEngineLua(exports);
    RegisterPresentationLua(exports);
    lua::InstallHost(L, exports);
  }
  ~PresentationLuaTest() override { MyButtonTweenLuaBridge::Instance.reset(); }

  template <class T>
  void SetGlobal(const char* name, T* value) {
    lua::Push(L, value);
    lua_setglobal(L, name);
  }
  // Runs a chunk that returns one string.
  std::string Run(const std::string& code) {
    lua::DoString(L, code, "=test", 1);
    std::size_t size = 0;
    const char* text = luaL_tolstring(L, -1, &size);
    std::string result(text, size);
    lua_pop(L, 2);
    return result;
  }

  engine::World world;
  lua::State L;
  engine::SceneObject& item = world.CreateSceneObject("item");
};

TEST_F(PresentationLuaTest, ProxyPropertiesWriteTheirTargetsAndCannotBeRead) {
  TextProxy& proxy = item.AddComponent<TextProxy>();
  engine::MeshText& text = world.CreateSceneObject("label").AddComponent<engine::MeshText>();
  proxy.textComponents = {&text, nullptr};
  SetGlobal("proxy", &proxy);
  Run("proxy.text = 'Level 2'");
  EXPECT_EQ(text.GetText(), "Level 2");
  EXPECT_THROW(Run("return proxy.text"), lua::Error);
}

TEST_F(PresentationLuaTest, RendererGroupAlphaReadsAndWrites) {
  engine::Material shared("glow", {"_Color", "_TintColor"});
  engine::Renderer& renderer = item.AddComponent<engine::Renderer>();
  renderer.SetSharedMaterial(&shared);
  RendererGroup& group = item.AddComponent<RendererGroup>();
  SetGlobal("group", &group);
  EXPECT_EQ(Run("group.Alpha = 0.25 return group.Alpha"), "0.25");
  EXPECT_EQ(renderer.GetMaterial()->GetColor("_TintColor").a, 0.25f);
  Run("group:UpdateAlpha()");
  EXPECT_EQ(Run("return #group.renderers"), "1");
}

TEST_F(PresentationLuaTest, ButtonFeedbackFieldsAndTheBridgeSlot) {
  MyButtonTween& tween = item.AddComponent<MyButtonTween>();
  SetGlobal("tween", &tween);
  EXPECT_EQ(Run("return tween.clickSoundConfig.AudioName"), "ui_click_normal");
  Run("tween.clickSoundTiming = Host.MyButtonTween.ClickSoundTiming.Click "
      "local sound = tween.clickSoundConfig sound.VolumeScale = 0.5 tween.clickSoundConfig = sound "
      "tween.openTweenScale = false");
  EXPECT_EQ(tween.clickSoundTiming, MyButtonTween::ClickSoundTiming::Click);
  EXPECT_EQ(tween.clickSoundConfig.VolumeScale, 0.5f);
  EXPECT_FALSE(tween.openTweenScale);
  EXPECT_EQ(Run("return tween.isPressed"), "false");

  EXPECT_EQ(Run("return Host.MyButtonTweenLuaBridge.Instance"), "nil");
  Run("made = {} Host.MyButtonTweenLuaBridge.Instance = { Create = function(self, go, target) "
      "made[#made + 1] = go.name .. ':' .. tostring(target == tween) end }");
  ASSERT_NE(MyButtonTweenLuaBridge::Instance, nullptr);
  MyButtonTweenLuaBridge::Instance->Create(item, tween);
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
  world.CreateSceneObject("child", &item);
  Run("Host.UIExtension.SetLayer(item, 5, true)");
  EXPECT_EQ(item.GetTransform().GetChild(0).GetSceneObject().Layer(), 5);
}

}  // namespace
