/*
 * Builds the boot scene's object tree in code and hands it to the boot view. Each object or
 * component the view needs is recorded in one References value while the tree grows from the
 * canvas down. That value is moved into the InitView at the end, so it has to be complete by then.
 */
#include "boot/boot_canvas.h"

#include "boot/game_core_config.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "engine/world.h"

namespace boot {

namespace {

// The active flag is set before the caller adds components to the child.
engine::SceneObject& Child(engine::World& world, engine::SceneObject& parent, const char* name,
                           bool active = true) {
  engine::SceneObject& child = world.CreateSceneObject(name, &parent);
  child.SetActive(active);
  return child;
}

engine::Text& TextChild(engine::World& world, engine::SceneObject& parent, const char* name) {
  return Child(world, parent, name).AddComponent<engine::Text>();
}

}  // namespace

InitView& BuildBootCanvas(engine::World& world) {
  return BuildBootCanvas(world, GameCoreConfig::ChannelId());
}

InitView& BuildBootCanvas(engine::World& world, const std::string& channelId) {
  engine::SceneObject& canvas = world.CreateSceneObject(InitView::kSceneObjectName);
  InitView::References refs;

  refs.loadingGo = &Child(world, canvas, "Loading");
  // The slider, its effect and the progress text hang under this object and are created active
  // themselves; only the mask is switched off.
  engine::SceneObject& mask = Child(world, canvas, "Loading Mask", false);
  refs.loadingMask = &mask;
  engine::SceneObject& slider = Child(world, mask, "Slider");
  refs.loadingSlider = &slider.AddComponent<engine::Image>();
  refs.loadingSliderEffect = &Child(world, slider, "Effect").GetTransform();
  refs.progressText = &TextChild(world, mask, "Progress");
  refs.loadingText = &TextChild(world, canvas, "Loading Text");
  refs.tipText = &Child(world, canvas, "Tip");
  refs.loadFinishGO = &Child(world, canvas, "Load Finish", false);

  engine::SceneObject& window = Child(world, canvas, "Notice Window", false);
  refs.retryWindowGo = &window;
  refs.errorTitleText = &TextChild(world, window, "Title");
  refs.errorInfoText = &TextChild(world, window, "Info");
  engine::SceneObject& button = Child(world, window, "Confirm");
  auto& confirm = button.AddComponent<engine::Button>();
  refs.retryConfirmButton = &confirm;
  refs.retryConfirmButtonText = &TextChild(world, button, "Label");
  // The scene's own reaction: a press closes the window, and whatever code added runs after it.
  engine::Ref<engine::SceneObject> shown(&window);
  // The listener outlives this function, so it captures its own Ref by value and not the local
  // references. Get() is tested on every press because the window may be gone by then.
  confirm.onClick.AddPersistentListener([shown] {
    if (engine::SceneObject* notice = shown.Get()) notice->SetActive(false);
  });

  // Hidden until the view shows it, which it does not on every channel.
  refs.healthAdviceGO = &Child(world, canvas, "Health Advice", false).AddComponent<engine::CanvasGroup>();
  refs.ScreenAdaptMask = &Child(world, canvas, "Screen Adapt Mask");

  // Stays last: adding the view starts the boot, which needs the finished tree and the button's
  // listener in place.
  return canvas.AddComponent<InitView>(std::move(refs), channelId);
}

}  // namespace boot
