/*
 * Exposes the proxies, button feedback, screen layout and UI tweens to Lua through one entry point
 * that calls four registration helpers. Where a C++ signature does not fit a Lua call, a small
 * adapter stands between them: it fills in absent trailing arguments, picks an overload from the
 * kinds of the values, or finds the concrete type of a component. Arguments an adapter refuses are
 * reported by throwing, before the tween function is called. The button bridge runs the other way:
 * a Lua table is wrapped in a C++ object and kept in a shared slot, through which C++ calls back
 * into Lua.
 */
#include "presentation/presentation_lua.h"

#include <fmt/format.h>

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>

#include "engine/component.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/hsv_modifier.h"
#include "engine/ui/image.h"
#include "engine/ui/mesh_text.h"
#include "engine/ui/text.h"
#include "lua/binding.h"
#include "lua/convert.h"
#include "lua/ref.h"
#include "presentation/image_proxy.h"
#include "presentation/my_button_tween.h"
#include "presentation/my_button_tween_lua_bridge.h"
#include "presentation/particle_proxy.h"
#include "presentation/renderer_group.h"
#include "presentation/screen_adapter.h"
#include "presentation/text_proxy.h"
#include "presentation/ui_extension.h"
#include "tween/tween.h"

namespace {

// The proxies' properties only take values, as their targets are many.
template <class T>
auto WriteOnly(const char* name) {
  // The lambda keeps the pointer and not the text, so name must outlive the registered getter; the
  // callers here pass string literals. The bool is never produced, as each read throws.
  return [name](const T&) -> bool { throw std::logic_error(std::string(name) + " is write-only"); };
}

// A proxy's colour tween (start, end, duration[, ignoreTimeScale]) with the flag optional, as Lua calls
// take no defaults.
template <class Proxy, class C, auto Tween>
auto ColorTween() {
  // Tween is a template argument, so the lambda captures nothing. A call through a member pointer
  // cannot use the method's default arguments, so the flag has to be passed each time, false when
  // Lua left it out.
  return [](Proxy& proxy, C startValue, C endValue, float duration, std::optional<bool> ignoreTimeScale) {
    return (proxy.*Tween)(startValue, endValue, duration, ignoreTimeScale.value_or(false));
  };
}

// The value of a Lua argument held as a reference, as a T; a TypeError names argument `arg` otherwise.
template <class T>
T ArgAs(lua_State* L, const lua::Ref& value, int arg) {
  // The catch adds the argument's position to the conversion's own message. Positions count from 1
  // with the tween's target first, so the value right after the target is argument 2.
  try {
    return value.As<T>(L);
  } catch (const lua::TypeError& error) {
    throw lua::ArgError(arg, error.what());
  }
}

// An absent mode means None. A given one is tested before the cast, because static_cast to an enum
// checks nothing. The test covers only the two ends, so it counts on None being the lowest
// enumerator, Custom the highest, and no gaps between them.
tween::ScrambleMode CheckScramble(std::optional<int> mode) {
  if (!mode) return tween::ScrambleMode::None;
  if (*mode < static_cast<int>(tween::ScrambleMode::None) ||
      *mode > static_cast<int>(tween::ScrambleMode::Custom)) {
    throw std::invalid_argument(fmt::format("UIExtension.DOText: {} is not one of Host.ScrambleMode", *mode));
  }
  return static_cast<tween::ScrambleMode>(*mode);
}

// DONumber of the whole-number kind when both ends are Lua integers, else of the float kind, into a UI
// text or a text mesh text.
std::optional<tween::Tweener> CountFromLua(lua_State* L, engine::Component& target, const lua::Ref& start,
                                           const lua::Ref& end, float duration, bool ignoreTimeScale) {
  // lua_isinteger looks at how the number is stored, not at its value: 3 passes, while 3.0 and the
  // string "3" do not.
  auto integer = [L](const lua::Ref& value) {
    return value.Inspect(L, [](lua_State* S, int index) { return lua_isinteger(S, index) != 0; });
  };
  // One float end is enough to make the count a float one: 0 to 10 counts in whole numbers, 0 to
  // 10.0 does not.
  const bool whole = integer(start) && integer(end);
  auto count = [&](auto& text) {
    // Only the chosen branch is evaluated, so a float end such as 2.5 is never put through the int
    // conversion. The 2 and 3 are the ends' positions in the Lua call, used in error messages.
    return whole ? UIExtension::DONumber(text, ArgAs<int>(L, start, 2), ArgAs<int>(L, end, 3), duration,
                                         ignoreTimeScale)
                 : UIExtension::DONumber(text, ArgAs<float>(L, start, 2), ArgAs<float>(L, end, 3), duration,
                                         ignoreTimeScale);
  };
  // DONumber's overload is fixed at compile time by the type of text, so the component's real type
  // has to be found first. The generic lambda is then compiled once for each of the two text
  // types.
  if (auto* text = dynamic_cast<engine::Text*>(&target)) return count(*text);
  if (auto* text = dynamic_cast<engine::MeshText*>(&target)) return count(*text);
  throw std::invalid_argument("UIExtension.DONumber needs a Text or a MeshText, not the component of '" +
                              target.Name() + "'");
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

// The setters appear to Lua as properties, so assigning proxy.startColor = c runs SetStartColor,
// while reading it throws through WriteOnly. The target lists are plain fields, and changing one
// writes nothing to the targets by itself.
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
                [](ImageProxy& proxy, engine::Sprite* sprite) { proxy.SetSprite(sprite); })
      .Method("DOColor", ColorTween<ImageProxy, engine::Color, &ImageProxy::DOColor>())
      .Method("DOColor32", ColorTween<ImageProxy, engine::Color32, &ImageProxy::DOColor32>());

  // The names with 32 take a Color32 and the others a Color; the 32 methods forward to the plain
  // ones, so both end in the same write.
  exports.Class<ParticleProxy, engine::Component>("ParticleProxy")
      .Field("ParticleComponents", &ParticleProxy::ParticleComponents)
      .Property("startColor", WriteOnly<ParticleProxy>("ParticleProxy.startColor"),
                &ParticleProxy::SetStartColor)
      .Property("startColor32", WriteOnly<ParticleProxy>("ParticleProxy.startColor32"),
                &ParticleProxy::SetStartColor32)
      .Property("colorOverTrail", WriteOnly<ParticleProxy>("ParticleProxy.colorOverTrail"),
                &ParticleProxy::SetColorOverTrail)
      .Property("color32OverTrail", WriteOnly<ParticleProxy>("ParticleProxy.color32OverTrail"),
                &ParticleProxy::SetColor32OverTrail)
      .Method("DOStartColor", ColorTween<ParticleProxy, engine::Color, &ParticleProxy::DOStartColor>())
      .Method("DOStartColor32", ColorTween<ParticleProxy, engine::Color32, &ParticleProxy::DOStartColor32>())
      .Method("DOColorOverTrail",
              ColorTween<ParticleProxy, engine::Color, &ParticleProxy::DOColorOverTrail>())
      .Method("DOColor32OverTrail",
              ColorTween<ParticleProxy, engine::Color32, &ParticleProxy::DOColor32OverTrail>());

  // Alpha can be read, unlike the proxies' properties, because the group keeps the value itself. A
  // script that changes renderers has to call UpdateAlpha, as the field alone applies nothing.
  exports.Class<RendererGroup, engine::Behaviour>("RendererGroup")
      .Field("renderers", &RendererGroup::renderers)
      .Property("Alpha", &RendererGroup::Alpha, &RendererGroup::SetAlpha)
      .Method("UpdateAlpha", &RendererGroup::UpdateAlpha);
}

// The nested C++ types are registered under dotted names such as MyButtonTween.Config. The
// config's animationCurve is left out here, although the scene types do register it, so scripts
// reach only hover, pressed and duration.
void RegisterButtonFeedback(lua::Exports& exports) {
  using Config = MyButtonTween::Config;
  using ClickSoundConfig = MyButtonTween::ClickSoundConfig;
  using Timing = MyButtonTween::ClickSoundTiming;

  // isPressed gets a getter and no setter, so it is read-only to scripts.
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
  // The empty constructor lets a script make a config of its own to put in offsetConfig or
  // scaleConfig.
  exports.Class<Config>("MyButtonTween.Config")
      .Constructor<>()
      .Field("hover", &Config::hover)
      .Field("pressed", &Config::pressed)
      .Field("duration", &Config::duration);
  exports.Class<ClickSoundConfig>("MyButtonTween.ClickSoundConfig")
      .Constructor<>()
      .Field("AudioName", &ClickSoundConfig::AudioName)
      .Field("VolumeScale", &ClickSoundConfig::VolumeScale);
  // Each enumerator is a property with a getter alone, which gives scripts names for the values of
  // clickSoundTiming.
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
            // The slot may be empty or hold a bridge of another class. The cast gives null in both
            // cases, and Lua then gets an empty table. Clone leaves the bridge's own table_ where
            // it is.
            auto* bridge = dynamic_cast<LuaMyButtonTweenLuaBridge*>(MyButtonTweenLuaBridge::Instance.get());
            return bridge ? bridge->Table().Clone() : lua::Table();
          },
          [](lua::Table table) {
            // The table is tested before it is moved from. Assigning replaces the bridge in the
            // slot, and the old one goes when its last shared_ptr does.
            MyButtonTweenLuaBridge::Instance =
                table ? std::make_shared<LuaMyButtonTweenLuaBridge>(std::move(table)) : nullptr;
          });
}

void RegisterLayout(lua::Exports& exports) {
  // Both setters only store their value. On an adapter that is already enabled, nothing moves
  // until it has been disabled and enabled again.
  exports.Class<ScreenAdapter, engine::Behaviour>("ScreenAdapter")
      .Property("Position", &ScreenAdapter::Position, &ScreenAdapter::SetPosition)
      .Property("Scale", &ScreenAdapter::Scale, &ScreenAdapter::SetScale);
}

// The overloads are told apart by their arguments' kinds, as Lua has one number type and one call shape.
void RegisterUIExtension(lua::Exports& exports) {
  exports.StaticClass("UIExtension")
      .Static("SetLayer", &UIExtension::SetLayer)
      .Static("DOText",
              [](engine::MeshText& target, std::string endValue, float duration,
                 std::optional<bool> ignoreTimeScale, std::optional<bool> richTextEnabled,
                 std::optional<int> scrambleMode, std::optional<std::string> scrambleChars) {
                // The flags' defaults differ: rich text is on unless turned off, while
                // ignoreTimeScale is off unless turned on. CheckScramble runs while the arguments
                // are evaluated, so a bad mode throws before any tween is made.
                return UIExtension::DOText(target, std::move(endValue), duration,
                                           ignoreTimeScale.value_or(false), richTextEnabled.value_or(true),
                                           CheckScramble(scrambleMode),
                                           scrambleChars.value_or(std::string()));
              })
      // Nil when the ends are equal: the end is shown at once.
      .Static("DONumber",
              [](lua_State* L, engine::Component& target, lua::Ref startValue, lua::Ref endValue,
                 float duration, std::optional<bool> ignoreTimeScale) {
                // The ends arrive as references, not as numbers, so that CountFromLua can still
                // tell a Lua integer from a float.
                return CountFromLua(L, target, startValue, endValue, duration,
                                    ignoreTimeScale.value_or(false));
              })
      .Static("DORandomNumber",
              [](engine::MeshText& target, int finalValue, int randomMin, int randomMax, float duration,
                 std::optional<bool> ignoreTimeScale) {
                return UIExtension::DORandomNumber(target, finalValue, randomMin, randomMax, duration,
                                                   ignoreTimeScale.value_or(false));
              })
      // (image, start, end, duration[, ignoreTimeScale]) or (image, end, duration[, ignoreTimeScale]).
      .Static("DOColor",
              [](lua_State* L, engine::Image& target, lua::Ref a, lua::Ref b, lua::Ref c, lua::Ref d) {
                // The third argument tells the two forms apart: in (image, colour, 0.5) it is a
                // number, so it is the duration; in (image, colour, colour, 0.5) it is the end
                // colour.
                if (b.Type(L) == LUA_TNUMBER) {
                  // In the short form the flag is argument 4 and d is never looked at. The nil
                  // test comes first, so an absent flag counts as false without being converted.
                  return UIExtension::DOColor(target, ArgAs<engine::Color>(L, a, 2), ArgAs<float>(L, b, 3),
                                              !c.IsNil() && ArgAs<bool>(L, c, 4));
                }
                // The extra colour moves the duration to argument 4 and the flag to argument 5.
                return UIExtension::DOColor(target, ArgAs<engine::Color>(L, a, 2),
                                            ArgAs<engine::Color>(L, b, 3), ArgAs<float>(L, c, 4),
                                            !d.IsNil() && ArgAs<bool>(L, d, 5));
              })
      .Static("DoAlpha",
              [](engine::CanvasGroup& target, float to, float duration, std::optional<bool> ignoreTimeScale) {
                return UIExtension::DoAlpha(target, to, duration, ignoreTimeScale.value_or(false));
              })
      .Static("DoRange",
              [](engine::HsvModifier& target, float to, float duration, std::optional<bool> ignoreTimeScale) {
                return UIExtension::DoRange(target, to, duration, ignoreTimeScale.value_or(false));
              });
}

}  // namespace

// Registration leaves the bridge slot as it is; MyButtonTweenLuaBridge::Instance is touched only
// when a script reads or assigns it.
void RegisterPresentationLua(lua::Exports& exports) {
  RegisterProxies(exports);
  RegisterButtonFeedback(exports);
  RegisterLayout(exports);
  RegisterUIExtension(exports);
}
