#include "presentation/presentation_lua.h"

#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "lua/binding.h"
#include "presentation/image_proxy.h"
#include "presentation/my_button_tween.h"
#include "presentation/my_button_tween_lua_bridge.h"
#include "presentation/particle_proxy.h"
#include "presentation/renderer_group.h"
#include "presentation/screen_adapter.h"
#include "presentation/text_proxy.h"
#include "presentation/ui_extension.h"

namespace {

// The proxies' properties only take values, as their targets are many.
template <class T>
auto WriteOnly(const char* name) {
  return [name](const T&) -> bool { throw std::logic_error(std::string(name) + " is write-only"); };
}

// MyButtonTweenLuaBridge over a Lua table: Create(go, target) is the table's Create, called with the
// table first.
class LuaMyButtonTweenLuaBridge final : public MyButtonTweenLuaBridge {
 public:
  explicit LuaMyButtonTweenLuaBridge(lua::Table table) : table_(std::move(table)) {}

  void Create(engine::SceneObject& go, MyButtonTween& target) override {
    table_.CallMethod("Create", &go, &target);
  }
  const lua::Table& Table() const { return table_; }

 private:
  lua::Table table_;
};

void RegisterProxies(lua::Exports& exports) {
  exports.Class<TextProxy, engine::Component>("TextProxy")
      .Field("textComponents", &TextProxy::textComponents)
      .Property("text", WriteOnly<TextProxy>("TextProxy.text"), &TextProxy::SetText);

  exports.Class<ImageProxy, engine::Component>("ImageProxy")
      .Field("ImageComponents", &ImageProxy::ImageComponents)
      .Property("color", WriteOnly<ImageProxy>("ImageProxy.color"),
                [](ImageProxy& proxy, engine::Color color) { proxy.SetColor(color); })
      .Property("color32", WriteOnly<ImageProxy>("ImageProxy.color32"),
                [](ImageProxy& proxy, engine::Color32 color) { proxy.SetColor32(color); })
      .Property("sprite", WriteOnly<ImageProxy>("ImageProxy.sprite"),
                [](ImageProxy& proxy, engine::Sprite* sprite) { proxy.SetSprite(sprite); });

  exports.Class<ParticleProxy, engine::Component>("ParticleProxy")
      .Field("ParticleComponents", &ParticleProxy::ParticleComponents)
      .Property("startColor", WriteOnly<ParticleProxy>("ParticleProxy.startColor"),
                &ParticleProxy::SetStartColor)
      .Property("startColor32", WriteOnly<ParticleProxy>("ParticleProxy.startColor32"),
                &ParticleProxy::SetStartColor32)
      .Property("colorOverTrail", WriteOnly<ParticleProxy>("ParticleProxy.colorOverTrail"),
                &ParticleProxy::SetColorOverTrail)
      .Property("color32OverTrail", WriteOnly<ParticleProxy>("ParticleProxy.color32OverTrail"),
                &ParticleProxy::SetColor32OverTrail);

  exports.Class<RendererGroup, engine::Behaviour>("RendererGroup")
      .Field("renderers", &RendererGroup::renderers)
      .Property("Alpha", &RendererGroup::Alpha, &RendererGroup::SetAlpha)
      .Method("UpdateAlpha", &RendererGroup::UpdateAlpha);
}

void RegisterButtonFeedback(lua::Exports& exports) {
  using Config = MyButtonTween::Config;
  using ClickSoundConfig = MyButtonTween::ClickSoundConfig;
  using Timing = MyButtonTween::ClickSoundTiming;

  exports.Class<MyButtonTween, engine::Behaviour>("MyButtonTween")
      .Field("monitoringButton", &MyButtonTween::monitoringButton)
      .Field("tweenTarget", &MyButtonTween::tweenTarget)
      .Field("useCommonConfig", &MyButtonTween::useCommonConfig)
      .Field("openTweenOffset", &MyButtonTween::openTweenOffset)
      .Field("openTweenScale", &MyButtonTween::openTweenScale)
      .Field("offsetConfig", &MyButtonTween::offsetConfig)
      .Field("scaleConfig", &MyButtonTween::scaleConfig)
      .Field("clickSoundTiming", &MyButtonTween::clickSoundTiming)
      .Field("clickSoundConfig", &MyButtonTween::clickSoundConfig)
      .Property("isPressed", [](const MyButtonTween& tween) { return tween.isPressed; })
      .Method("OnPress", &MyButtonTween::OnPress)
      .Method("ResetAndPress", &MyButtonTween::ResetAndPress)
      .Method("PlayClickSound", &MyButtonTween::PlayClickSound);
  exports.Class<Config>("MyButtonTween.Config")
      .Constructor<>()
      .Field("hover", &Config::hover)
      .Field("pressed", &Config::pressed)
      .Field("duration", &Config::duration);
  exports.Class<ClickSoundConfig>("MyButtonTween.ClickSoundConfig")
      .Constructor<>()
      .Field("AudioName", &ClickSoundConfig::AudioName)
      .Field("VolumeScale", &ClickSoundConfig::VolumeScale);
  exports.StaticClass("MyButtonTween.ClickSoundTiming")
      .StaticProperty("None", [] { return Timing::None; })
      .StaticProperty("Press", [] { return Timing::Press; })
      .StaticProperty("UnPress", [] { return Timing::UnPress; })
      .StaticProperty("Click", [] { return Timing::Click; });

  // The Lua side fills the slot with a table that has Create(self, go, target); nil empties it.
  exports.StaticClass("MyButtonTweenLuaBridge")
      .StaticProperty(
          "Instance",
          []() -> lua::Table {
            auto* bridge = dynamic_cast<LuaMyButtonTweenLuaBridge*>(MyButtonTweenLuaBridge::Instance.get());
            return bridge ? bridge->Table().Clone() : lua::Table();
          },
          [](lua::Table table) {
            MyButtonTweenLuaBridge::Instance =
                table ? std::make_shared<LuaMyButtonTweenLuaBridge>(std::move(table)) : nullptr;
          });
}

void RegisterLayout(lua::Exports& exports) {
  exports.Class<ScreenAdapter, engine::Behaviour>("ScreenAdapter")
      .Property("Position", &ScreenAdapter::Position, &ScreenAdapter::SetPosition)
      .Property("Scale", &ScreenAdapter::Scale, &ScreenAdapter::SetScale);
}

void RegisterUIExtension(lua::Exports& exports) {
  exports.StaticClass("UIExtension").Static("SetLayer", &UIExtension::SetLayer);
}

}  // namespace

void RegisterPresentationLua(lua::Exports& exports) {
  RegisterProxies(exports);
  RegisterButtonFeedback(exports);
  RegisterLayout(exports);
  RegisterUIExtension(exports);
}
