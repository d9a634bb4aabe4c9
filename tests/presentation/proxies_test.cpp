// The property proxies: one write reaches every present target, tweens start from their given start and
// write the whole list, and HsvEffectProxy's range tween starts from the first modifier.
#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "engine/math.h"
#include "engine/ui/graphic.h"
#include "engine/ui/hsv_modifier.h"
#include "engine/ui/image.h"
#include "engine/ui/material.h"
#include "engine/ui/mesh_text.h"
#include "engine/ui/particle_system.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/renderer.h"
#include "presentation/graphic_proxy.h"
#include "presentation/hsv_effect_proxy.h"
#include "presentation/image_proxy.h"
#include "presentation/particle_proxy.h"
#include "presentation/renderer_group.h"
#include "presentation/scene_object_proxy.h"
#include "presentation/text_proxy.h"
#include "presentation/texture_image_proxy.h"
#include "presentation/tweener_proxy.h"
#include "tween/position_tweener.h"
#include "tween/stepping_world.h"
#include "tween/tweens.h"

namespace {

using engine::Color;
using engine::Color32;

// The default tolerance is wide enough for expected values written with five decimals: 128 / 255
// is 0.5019608, which differs from 0.50196 by less than 1e-6.
void ExpectColorNear(Color actual, Color expected, float tolerance = 1e-5f) {
  EXPECT_NEAR(actual.r, expected.r, tolerance);
  EXPECT_NEAR(actual.g, expected.g, tolerance);
  EXPECT_NEAR(actual.b, expected.b, tolerance);
  EXPECT_NEAR(actual.a, expected.a, tolerance);
}

// Each test adds a proxy to the holder object, fills the proxy's public target list, writes
// through the proxy once and reads the result from the targets themselves. The stepping world
// beneath it supplies time, so tweens advance only when a test steps or runs it.
class ProxyTest : public tweentest::SteppingWorld {
 protected:
  // Three targets of kind T on objects of their own; the list holds the first, an empty slot, a target
  // destroyed after it was listed, and the third.
  template <class T>
  std::vector<T*> Targets(std::vector<engine::Ref<T>>& list) {
    std::vector<T*> targets;
    for (int i = 0; i < 3; ++i) targets.push_back(&world.CreateSceneObject("target").AddComponent<T>());
    list = {targets[0], nullptr, targets[1], targets[2]};
    // Destroyed only after it was listed, so the list keeps a reference to an object that is gone.
    // The immediate form is used because the tests write through the proxy without a step in
    // between.
    world.DestroyImmediate(targets[1]->GetSceneObject());
    // The survivors sit at positions 0 and 3 of the list, so a proxy that stopped at the empty
    // slot would miss the second one.
    return {targets[0], targets[2]};
  }

  engine::SceneObject& holder = world.CreateSceneObject("proxy");
};

// The three colour proxies alike: the byte colour divided by 255 on every present target.
template <class Proxy, class T>
void ExpectColor32Divided(Proxy& proxy, const std::vector<T*>& present) {
  // 128 separates the divisors: 128 / 255 is 0.50196, while 128 / 256 would be 0.5 and fail the
  // tolerance.
  proxy.SetColor32(Color32{255, 128, 0, 255});
  for (T* target : present) ExpectColorNear(target->GetColor(), {1.0f, 0.50196f, 0.0f, 1.0f});
}

TEST_F(ProxyTest, Color32IsDividedBy255OnEveryPresentTarget) {
  auto& graphics = holder.AddComponent<GraphicProxy>();
  // Targets fills the proxy's list while the arguments are evaluated, so the list is complete
  // before the function writes a colour.
  ExpectColor32Divided(graphics, Targets(graphics.GraphicComponents));
  auto& images = holder.AddComponent<ImageProxy>();
  ExpectColor32Divided(images, Targets(images.ImageComponents));
  auto& raw = holder.AddComponent<TextureImageProxy>();
  ExpectColor32Divided(raw, Targets(raw.ImageComponents));
}

TEST_F(ProxyTest, SpritesTexturesTextsAndActivationReachEveryPresentTarget) {
  engine::Sprite sprite("star");
  auto& images = holder.AddComponent<ImageProxy>();
  // Targets runs once, before the first pass. Both passes set and clear the sprite, each looking
  // at one of the two survivors.
  for (engine::Image* image : Targets(images.ImageComponents)) {
    images.SetSprite(&sprite);
    EXPECT_EQ(image->GetSprite(), &sprite);
    // Null is a value like any other here: it must clear the sprite on the targets, not be
    // skipped.
    images.SetSprite(nullptr);
    EXPECT_EQ(image->GetSprite(), nullptr);
  }

  engine::Texture texture("board", 64, 64);
  auto& raw = holder.AddComponent<TextureImageProxy>();
  std::vector<engine::RawImage*> rawImages = Targets(raw.ImageComponents);
  raw.SetTexture(&texture);
  for (engine::RawImage* image : rawImages) EXPECT_EQ(image->GetTexture(), &texture);

  auto& texts = holder.AddComponent<TextProxy>();
  std::vector<engine::MeshText*> meshTexts = Targets(texts.textComponents);
  texts.SetText("Level 3");
  for (engine::MeshText* text : meshTexts) EXPECT_EQ(text->GetText(), "Level 3");

  auto& objects = holder.AddComponent<SceneObjectProxy>();
  engine::SceneObject& a = world.CreateSceneObject("a");
  engine::SceneObject& b = world.CreateSceneObject("b");
  objects.Components = {&a, nullptr, &b};
  objects.SetActive(false);
  // ActiveSelf reads the object's own flag, the one the proxy sets.
  EXPECT_FALSE(a.ActiveSelf());
  EXPECT_FALSE(b.ActiveSelf());
  objects.SetActive(true);
  EXPECT_TRUE(a.ActiveSelf());
  EXPECT_TRUE(b.ActiveSelf());
}

TEST_F(ProxyTest, AColourTweenStartsFromItsStartValueNotFromWhatTheTargetsShow) {
  auto& proxy = holder.AddComponent<GraphicProxy>();
  std::vector<engine::Graphic*> graphics = Targets(proxy.GraphicComponents);
  // Green appears in neither end of the tween, so a tween starting from the present colour would
  // show a green part at the check.
  for (engine::Graphic* graphic : graphics) graphic->SetColor(Color::Green());
  proxy.DOColor(Color::Red(), Color::Blue(), 1).SetEase(tween::Ease::Linear);
  world.Step(0.25f);
  // A quarter of the way from red to blue: red is 1 - 0.25 = 0.75 and blue is 0.25.
  for (engine::Graphic* graphic : graphics) ExpectColorNear(graphic->GetColor(), {0.75f, 0, 0.25f, 1});
  Run(1);
  // Compared exactly: a finished tween must leave its end value itself, with no rounding left
  // over.
  for (engine::Graphic* graphic : graphics) EXPECT_EQ(graphic->GetColor(), Color::Blue());
}

TEST_F(ProxyTest, ColourTweensFollowTheTimeScaleUnlessTheyIgnoreIt) {
  auto& proxy = holder.AddComponent<ImageProxy>();
  std::vector<engine::Image*> images = Targets(proxy.ImageComponents);
  world.Time().SetTimeScale(0);
  // The last argument makes this tween ignore the time scale, which is 0 from the line above; the
  // DOColor call below leaves it out and so follows the scale.
  proxy.DOColor32(Color32{0, 0, 0, 255}, Color32{255, 255, 255, 255}, 0.5f, true);
  auto& scaled = world.CreateSceneObject("scaled").AddComponent<GraphicProxy>();
  engine::Graphic& other = world.CreateSceneObject("other").AddComponent<engine::Graphic>();
  scaled.GraphicComponents = {&other};
  scaled.DOColor(Color::Black(), Color::Red(), 0.5f);
  Run(0.5f);
  for (engine::Image* image : images) EXPECT_EQ(image->GetColor(), Color::White()) << "kept its speed";
  // Black is that tween's start value, so it has not advanced at all.
  EXPECT_EQ(other.GetColor(), Color::Black()) << "waits while time stands still";
}

TEST_F(ProxyTest, KillingTheProxysTweensStopsThem) {
  auto& proxy = holder.AddComponent<GraphicProxy>();
  engine::Graphic& graphic = world.CreateSceneObject("g").AddComponent<engine::Graphic>();
  proxy.GraphicComponents = {&graphic};
  proxy.DOColor(Color::Red(), Color::Blue(), 1);
  world.Step(0.25f);
  const Color halfway = graphic.GetColor();
  // The proxy is what its tweens are found by, and Kill returns how many it ended, here the single
  // one started above.
  EXPECT_EQ(tween::Tweens::Kill(proxy), 1);
  // Long enough for a surviving tween to reach blue, which would change the colour kept above.
  Run(1);
  EXPECT_EQ(graphic.GetColor(), halfway);

  // A tween over an empty list runs its whole duration and writes nothing.
  proxy.GraphicComponents.clear();
  tween::Tween empty = proxy.DOColor(Color::Red(), Color::Blue(), 0.5f);
  world.Step(0.25f);
  EXPECT_TRUE(empty.IsActive());
  Run(0.5f);
  EXPECT_FALSE(empty.IsActive());
}

TEST_F(ProxyTest, ParticleColoursBecomeOneConstantColour) {
  auto& proxy = holder.AddComponent<ParticleProxy>();
  std::vector<engine::ParticleSystem*> systems = Targets(proxy.ParticleComponents);
  for (engine::ParticleSystem* system : systems) {
    // Both properties begin as two-colour gradients, so the checks show that a write replaces the
    // whole gradient and not just one of its colours.
    system->SetStartColor(engine::MinMaxGradient(Color::Red(), Color::Green()));
    system->SetTrailColorOverTrail(engine::MinMaxGradient(Color::Red(), Color::Green()));
  }
  proxy.SetStartColor32(Color32{0, 0, 255, 255});
  proxy.SetColorOverTrail(Color::Black());
  for (engine::ParticleSystem* system : systems) {
    EXPECT_EQ(system->StartColor(), engine::MinMaxGradient(Color::Blue()));
    EXPECT_EQ(system->TrailColorOverTrail(), engine::MinMaxGradient(Color::Black()));
  }

  proxy.DOStartColor(Color::Black(), Color::White(), 1).SetEase(tween::Ease::Linear);
  proxy.DOColor32OverTrail(Color32{255, 0, 0, 255}, Color32{0, 0, 0, 255}, 1).SetEase(tween::Ease::Linear);
  // The two tweens run side by side on separate properties. Halfway, black to white gives 0.5 in
  // each colour channel, and red to black gives a red of 0.5; alpha is 1 at both ends and stays 1.
  world.Step(0.5f);
  for (engine::ParticleSystem* system : systems) {
    EXPECT_EQ(system->StartColor().mode, engine::MinMaxGradient::Mode::Color);
    ExpectColorNear(system->StartColor().color(), {0.5f, 0.5f, 0.5f, 1});
    ExpectColorNear(system->TrailColorOverTrail().color(), {0.5f, 0, 0, 1});
  }
}

TEST_F(ProxyTest, TweenerProxyEnablesDisablesAndReplaysItsTweeners) {
  auto& proxy = holder.AddComponent<TweenerProxy>();
  engine::SceneObject& a = world.CreateSceneObject("a");
  // Goes from the origin to (10, 0, 0) in one second.
  tween::PositionTweener& moving = tween::PositionTweener::Begin(a, 1, {10, 0, 0});
  proxy.TweenerComponents = {&moving, nullptr};
  proxy.SetEnabled(false);
  Run(0.5f);
  EXPECT_EQ(a.GetTransform().LocalPosition(), engine::Vector3::Zero()) << "a disabled tweener stands still";
  proxy.SetEnabled(true);
  Run(1);
  EXPECT_EQ(a.GetTransform().LocalPosition(), (engine::Vector3{10, 0, 0}));
  // The tweener switches itself off when it reaches its end, which is why Replay has to enable it
  // again.
  EXPECT_FALSE(moving.Enabled());
  proxy.Replay();
  // No step is taken after Replay, so the position must have been reset inside the call.
  EXPECT_EQ(a.GetTransform().LocalPosition(), engine::Vector3::Zero()) << "back to its beginning at once";
  EXPECT_TRUE(moving.Enabled());
}

TEST_F(ProxyTest, HsvRangeTweenStartsFromTheFirstModifierAndNeedsOne) {
  auto& proxy = holder.AddComponent<HsvEffectProxy>();
  // The list is still empty, so there is no range to start from. The throw has to come before a
  // tween is created, as the next check shows.
  EXPECT_THROW(proxy.DoRange(1, 1), std::logic_error);
  EXPECT_EQ(tween::Tweens::TotalActive(), 0) << "no tween is made";

  std::vector<engine::HsvModifier*> modifiers = Targets(proxy.HsvModifiers);
  proxy.SetRange(0.2f);
  for (engine::HsvModifier* modifier : modifiers) EXPECT_EQ(modifier->range, 0.2f);
  // The list's first modifier stays at 0.2, so halfway to 0.6 both must show 0.4. Had the second
  // started from its own 0.9, it would show 0.75.
  modifiers[1]->range = 0.9f;  // only the first one's counts
  proxy.DoRange(0.6f, 1).SetEase(tween::Ease::Linear);
  world.Step(0.5f);
  for (engine::HsvModifier* modifier : modifiers) EXPECT_NEAR(modifier->range, 0.4f, 1e-6f);

  // Live modifiers still follow the empty slot, but the tween does not search on for one of them.
  proxy.HsvModifiers.insert(proxy.HsvModifiers.begin(), nullptr);
  EXPECT_THROW(proxy.DoRange(1, 1), std::logic_error)
      << "a missing first modifier has no range to start from";
}

// Provides one material for each combination of the two colour properties that RendererGroup
// writes, and a root object to hold the group. Tests hang renderers on the root or below it and
// compare each renderer's own material with the shared one.
class RendererGroupTest : public tweentest::SteppingWorld {
 protected:
  // Assigns the material as shared, so the tests can tell whether the group changes it or the
  // renderer's own copy.
  engine::Renderer& RendererOn(engine::SceneObject& object, engine::Material& shared) {
    engine::Renderer& renderer = object.AddComponent<engine::Renderer>();
    renderer.SetSharedMaterial(&shared);
    return renderer;
  }

  engine::Material main{"main", {"_Color"}};
  engine::Material tint{"tint", {"_TintColor"}};
  engine::Material both{"both", {"_Color", "_TintColor"}};
  engine::Material neither{"neither", {"_Emission"}};
  engine::SceneObject& root = world.CreateSceneObject("group");
};

TEST_F(RendererGroupTest, AlphaReachesTheMainAndTintColoursOfEachRenderersOwnMaterial) {
  main.SetColor({0.2f, 0.4f, 0.6f, 1});
  tint.SetColor("_TintColor", {0.1f, 0.1f, 0.1f, 1});
  // This renderer sits on the group's own object and the other three on its children, so both
  // places must be collected.
  engine::Renderer& onMain = RendererOn(root, main);
  engine::Renderer& onTint = RendererOn(world.CreateSceneObject("a", &root), tint);
  engine::Renderer& onBoth = RendererOn(world.CreateSceneObject("b", &root), both);
  engine::Renderer& onNeither = RendererOn(world.CreateSceneObject("c", &root), neither);
  root.AddComponent<RendererGroup>().SetAlpha(0.5f);

  // Red, green and blue keep what the shared material had; only alpha is replaced.
  EXPECT_EQ(onMain.GetMaterial()->GetColor(), (Color{0.2f, 0.4f, 0.6f, 0.5f}));
  EXPECT_EQ(onTint.GetMaterial()->GetColor("_TintColor"), (Color{0.1f, 0.1f, 0.1f, 0.5f}));
  // Setting the alpha must not add a main colour to a material that has none.
  EXPECT_FALSE(onTint.GetMaterial()->HasProperty("_Color"));
  EXPECT_EQ(onBoth.GetMaterial()->GetColor().a, 0.5f);
  EXPECT_EQ(onBoth.GetMaterial()->GetColor("_TintColor").a, 0.5f);
  EXPECT_EQ(onNeither.GetMaterial()->GetColor("_Emission"), Color::White()) << "left alone";
  EXPECT_EQ(main.GetColor().a, 1) << "the shared material is never changed";
  // GetMaterial gives the renderer its own copy, marked by the suffix; that copy took the alpha.
  EXPECT_EQ(onMain.GetMaterial()->Name(), "main (Instance)");
}

TEST_F(RendererGroupTest, TheRenderersAreThoseActiveAtTheLastEnable) {
  engine::SceneObject& hidden = world.CreateSceneObject("hidden", &root);
  engine::Renderer& below = RendererOn(world.CreateSceneObject("below", &hidden), main);
  // Must come before the group is added, because the group collects its renderers when it is
  // enabled and would otherwise find this one.
  hidden.SetActive(false);
  RendererGroup& group = root.AddComponent<RendererGroup>();
  EXPECT_EQ(group.Alpha(), 1.0f);
  group.SetAlpha(2.0f);
  EXPECT_EQ(group.Alpha(), 2.0f) << "not clamped";
  // Activating a child does not make the group collect again, so the next SetAlpha still misses
  // the renderer below it.
  hidden.SetActive(true);
  group.SetAlpha(0.25f);
  EXPECT_EQ(below.GetMaterial()->GetColor().a, 1) << "not collected while it was inactive";

  group.SetEnabled(false);
  // No SetAlpha follows: enabling collects the renderer, now active, and applies the 0.25 stored
  // earlier.
  group.SetEnabled(true);
  EXPECT_EQ(below.GetMaterial()->GetColor().a, 0.25f) << "the stored alpha, on what the enable collects";

  // A renderer destroyed since is passed over.
  world.DestroyImmediate(below);
  group.SetAlpha(0.75f);
  // The root has no renderer here, so the destroyed one was the first collected. Its slot stays in
  // the list and reads as null, and SetAlpha has just passed over it.
  EXPECT_TRUE(group.renderers[0] == nullptr);
}

}  // namespace
