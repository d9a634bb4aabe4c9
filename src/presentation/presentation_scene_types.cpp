/*
 * Ties the type and field names used in scene files to C++ classes and their members. One entry
 * point runs four helpers, each covering a family of components. A second template argument names
 * a base type whose fields the derived type shares, so a base is registered before the types built
 * on it, and records before the components that hold them. The quoted names belong to the data: a
 * C++ member can be renamed freely, but changing its string cuts it off from scenes already saved.
 */
#include "presentation/presentation_scene_types.h"

#include "engine/scene/scene_types.h"
#include "engine/ui/scroll_rect.h"
#include "presentation/common_ui_move_enter.h"
#include "presentation/graphic_proxy.h"
#include "presentation/hsv_effect_proxy.h"
#include "presentation/hud_danm_follow.h"
#include "presentation/image_proxy.h"
#include "presentation/map_future_bg_tool.h"
#include "presentation/map_level_future_bg_tool.h"
#include "presentation/match_localization.h"
#include "presentation/my_button_offset.h"
#include "presentation/my_button_scale.h"
#include "presentation/my_button_tool_base.h"
#include "presentation/my_button_tween.h"
#include "presentation/particle_proxy.h"
#include "presentation/renderer_group.h"
#include "presentation/scene_object_proxy.h"
#include "presentation/screen_adapter.h"
#include "presentation/single_direction_scroll_view.h"
#include "presentation/text_proxy.h"
#include "presentation/texture_image_proxy.h"
#include "presentation/tween_size_delta.h"
#include "presentation/tween_texture_rect.h"
#include "presentation/tweener_proxy.h"
#include "presentation/ui_sorting_order.h"
#include "tween/position_tweener.h"
#include "tween/property_tweener.h"
#include "tween/scale_tweener.h"

namespace {

// Mostly lists of targets, each under the exact spelling of its member, so textComponents starts
// in lower case where the others do not. RendererGroup saves its alpha instead of a list; _alpha
// is bound directly, without SetAlpha, and reaches the materials when OnEnable calls UpdateAlpha.
void RegisterProxies(engine::SceneTypes& types) {
  types.ComponentType<SceneObjectProxy>("SceneObjectProxy")
      .Field("Components", &SceneObjectProxy::Components);
  types.ComponentType<GraphicProxy>("GraphicProxy")
      .Field("GraphicComponents", &GraphicProxy::GraphicComponents);
  types.ComponentType<ImageProxy>("ImageProxy").Field("ImageComponents", &ImageProxy::ImageComponents);
  types.ComponentType<TextureImageProxy>("TextureImageProxy")
      .Field("ImageComponents", &TextureImageProxy::ImageComponents);
  // Only the list is registered: ParticleProxy keeps no colour of its own, so the systems hold
  // their own colours until something writes through the proxy.
  types.ComponentType<ParticleProxy>("ParticleProxy")
      .Field("ParticleComponents", &ParticleProxy::ParticleComponents);
  types.ComponentType<TextProxy>("TextProxy").Field("textComponents", &TextProxy::textComponents);
  types.ComponentType<TweenerProxy>("TweenerProxy")
      .Field("TweenerComponents", &TweenerProxy::TweenerComponents);
  types.ComponentType<HsvEffectProxy>("HsvEffectProxy").Field("HsvModifiers", &HsvEffectProxy::HsvModifiers);
  // The lists are collected when it is enabled.
  types.ComponentType<RendererGroup>("RendererGroup").Field("_alpha", &RendererGroup::_alpha);
}

void RegisterTweeners(engine::SceneTypes& types) {
  using tween::PropertyTweener;
  // Comes first because the four tweeners below name it as their base and take its curve, delay,
  // duration and other shared settings from it.
  types.ComponentType<PropertyTweener>("PropertyTweener")
      .Field("method", &PropertyTweener::method)
      .Field("animationCurve", &PropertyTweener::animationCurve)
      .Field("ignoreTimeScale", &PropertyTweener::ignoreTimeScale)
      .Field("delay", &PropertyTweener::delay)
      .Field("duration", &PropertyTweener::duration);
  // Like the three tweeners after it, this adds only its two ends to the base's fields.
  types.ComponentType<tween::PositionTweener, PropertyTweener>("PositionTweener")
      .Field("from", &tween::PositionTweener::from)
      .Field("to", &tween::PositionTweener::to);
  types.ComponentType<tween::ScaleTweener, PropertyTweener>("ScaleTweener")
      .Field("from", &tween::ScaleTweener::from)
      .Field("to", &tween::ScaleTweener::to);
  types.ComponentType<TweenTextureRect, PropertyTweener>("TweenTextureRect")
      .Field("from", &TweenTextureRect::from)
      .Field("to", &TweenTextureRect::to);
  types.ComponentType<TweenSizeDelta, PropertyTweener>("TweenSizeDelta")
      .Field("from", &TweenSizeDelta::from)
      .Field("to", &TweenSizeDelta::to);
  // Registered without PropertyTweener as its base, so it has its own Duration and Curve and none
  // of the shared settings, such as delay.
  types.ComponentType<CommonUIMoveEnter>("CommonUIMoveEnter")
      .Field("Horizontal", &CommonUIMoveEnter::Horizontal)
      .Field("Vertical", &CommonUIMoveEnter::Vertical)
      .Field("Duration", &CommonUIMoveEnter::Duration)
      .Field("Curve", &CommonUIMoveEnter::Curve);
}

void RegisterButtonFeedback(engine::SceneTypes& types) {
  using Config = MyButtonTween::Config;
  using ClickSoundConfig = MyButtonTween::ClickSoundConfig;
  // A record is a plain value held inside a component. The same Config type serves both
  // offsetConfig and scaleConfig of MyButtonTween, so a field added here shows up in both.
  types.RecordType<Config>("MyButtonTween.Config")
      .Field("hover", &Config::hover)
      .Field("pressed", &Config::pressed)
      .Field("duration", &Config::duration)
      .Field("animationCurve", &Config::animationCurve);
  types.RecordType<ClickSoundConfig>("MyButtonTween.ClickSoundConfig")
      .Field("AudioName", &ClickSoundConfig::AudioName)
      .Field("VolumeScale", &ClickSoundConfig::VolumeScale);
  // Registers the same fields that Lua sees. isPressed is left out, so a scene cannot preset it.
  types.ComponentType<MyButtonTween>("MyButtonTween")
      .Field("monitoringButton", &MyButtonTween::monitoringButton)
      .Field("tweenTarget", &MyButtonTween::tweenTarget)
      .Field("useCommonConfig", &MyButtonTween::useCommonConfig)
      .Field("openTweenOffset", &MyButtonTween::openTweenOffset)
      .Field("openTweenScale", &MyButtonTween::openTweenScale)
      .Field("offsetConfig", &MyButtonTween::offsetConfig)
      .Field("scaleConfig", &MyButtonTween::scaleConfig)
      .Field("clickSoundTiming", &MyButtonTween::clickSoundTiming)
      .Field("clickSoundConfig", &MyButtonTween::clickSoundConfig);

  // Holds what the two button tools below have in common, and so has to be registered ahead of
  // them.
  types.ComponentType<MyButtonToolBase>("MyButtonToolBase")
      .Field("monitoringButton", &MyButtonToolBase::monitoringButton)
      .Field("tweenTarget", &MyButtonToolBase::tweenTarget)
      .Field("useCommonConfig", &MyButtonToolBase::useCommonConfig)
      .Field("animationCurve", &MyButtonToolBase::animationCurve);
  // hover, pressed, duration and useTimeScale are listed again for MyButtonScale, because each
  // class declares its own and the base registration has none of them.
  types.ComponentType<MyButtonOffset, MyButtonToolBase>("MyButtonOffset")
      .Field("hover", &MyButtonOffset::hover)
      .Field("pressed", &MyButtonOffset::pressed)
      .Field("duration", &MyButtonOffset::duration)
      .Field("useTimeScale", &MyButtonOffset::useTimeScale);
  types.ComponentType<MyButtonScale, MyButtonToolBase>("MyButtonScale")
      .Field("hover", &MyButtonScale::hover)
      .Field("pressed", &MyButtonScale::pressed)
      .Field("duration", &MyButtonScale::duration)
      .Field("useTimeScale", &MyButtonScale::useTimeScale);
}

void RegisterLayout(engine::SceneTypes& types) {
  // Only the two settings are saved. The original pose and the screen size are filled in at run
  // time by OnEnable and Awake.
  types.ComponentType<ScreenAdapter>("ScreenAdapter")
      .Field("m_position", &ScreenAdapter::m_position)
      .Field("m_scale", &ScreenAdapter::m_scale);
  // Adds no field to those of ScrollRect, since its drag axis and start point last only for one
  // drag. ScrollRect itself must already be registered by the engine's UI types.
  types.ComponentType<SingleDirectionScrollView, engine::ScrollRect>("SingleDirectionScrollView");
  // No fields are registered, so the name alone is what a scene can give.
  types.ComponentType<UISortingOrder>("UISortingOrder");

  using Rect = MatchLocalization::RectConfig;
  // Registered before MatchLocalization, which holds one of these for each of its six languages.
  types.RecordType<Rect>("MatchLocalization.RectConfig")
      .Field("Active", &Rect::Active)
      .Field("IsOffset", &Rect::IsOffset)
      .Field("AnchoredPosition", &Rect::AnchoredPosition)
      .Field("LocalRotation", &Rect::LocalRotation)
      .Field("LocalScale", &Rect::LocalScale);
  using M = MatchLocalization;
  // Each language has the same three entries: a size, a rect config and an asset type. A new
  // language needs all three. Spellings such as FrontSize and Korea are part of the saved names
  // and have to stay as they are.
  types.ComponentType<MatchLocalization>("MatchLocalization")
      .Field("ChineseFrontSize", &M::ChineseFrontSize)
      .Field("ChineseRectConfig", &M::ChineseRectConfig)
      .Field("ChineseFrontAssetType", &M::ChineseFrontAssetType)
      .Field("ChineseTraditionalFrontSize", &M::ChineseTraditionalFrontSize)
      .Field("ChineseTraditionalRectConfig", &M::ChineseTraditionalRectConfig)
      .Field("ChineseTraditionalFrontAssetType", &M::ChineseTraditionalFrontAssetType)
      .Field("EnglishFrontSize", &M::EnglishFrontSize)
      .Field("EnglishRectConfig", &M::EnglishRectConfig)
      .Field("EnglishFrontAssetType", &M::EnglishFrontAssetType)
      .Field("KoreaFrontSize", &M::KoreaFrontSize)
      .Field("KoreaRectConfig", &M::KoreaRectConfig)
      .Field("KoreaFrontAssetType", &M::KoreaFrontAssetType)
      .Field("JapaneseFrontSize", &M::JapaneseFrontSize)
      .Field("JapaneseRectConfig", &M::JapaneseRectConfig)
      .Field("JapaneseFrontAssetType", &M::JapaneseFrontAssetType)
      .Field("RussianFrontSize", &M::RussianFrontSize)
      .Field("RussianRectConfig", &M::RussianRectConfig)
      .Field("RussianFrontAssetType", &M::RussianFrontAssetType)
      .Field("lettersUpper", &M::lettersUpper);

  // Colour and scale come in three matching sets, normal, boss and bigBoss, while DotColor is a
  // single value.
  types.ComponentType<MapFutureBgTool>("MapFutureBgTool")
      .Field("normalFutureBgColor", &MapFutureBgTool::normalFutureBgColor)
      .Field("bossFutureBgColor", &MapFutureBgTool::bossFutureBgColor)
      .Field("bigBossFutureBgColor", &MapFutureBgTool::bigBossFutureBgColor)
      .Field("normalScale", &MapFutureBgTool::normalScale)
      .Field("bossScale", &MapFutureBgTool::bossScale)
      .Field("bigBossScale", &MapFutureBgTool::bigBossScale)
      .Field("DotColor", &MapFutureBgTool::DotColor);
  types.ComponentType<MapLevelFutureBgTool>("MapLevelFutureBgTool")
      .Field("levelType", &MapLevelFutureBgTool::levelType)
      .Field("FutureBg", &MapLevelFutureBgTool::FutureBg)
      .Field("icons", &MapLevelFutureBgTool::icons);
  types.ComponentType<Hud_Danm_Follow>("Hud_Danm_Follow").Field("Target", &Hud_Danm_Follow::Target);
}

}  // namespace

// No helper uses a base registered by another, so for base types only the order inside each helper
// matters.
void RegisterPresentationSceneTypes(engine::SceneTypes& types) {
  RegisterProxies(types);
  RegisterTweeners(types);
  RegisterButtonFeedback(types);
  RegisterLayout(types);
}
