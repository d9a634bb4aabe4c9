/*
 * Registers the boot view and HideOnClick under the names scene files use, so that loading a scene
 * can fill their references.
 */
#include "boot/boot_scene_types.h"

#include "boot/hide_on_click.h"
#include "boot/init_view.h"
#include "engine/scene/scene_types.h"
#include "engine/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

void RegisterBootSceneTypes(engine::SceneTypes& types) {
  using R = InitView::References;
  // A setter of one of the view's references, for the field of the same name.
  auto SetReference = []<class T>(engine::Ref<T> R::*member) {
    return [member](InitView& view, engine::Ref<T> reference) { view.refs_.*member = std::move(reference); };
  };
  auto view = types.ComponentType<InitView>("InitView");
  // SetReference deduces each reference's type from its member pointer, so one lambda serves them
  // all and a reference added to ForEach needs no edit here.
  R::ForEach([&](const char* name, auto member, bool) { view.Property(name, SetReference(member)); });
  types.ComponentType<boot::HideOnClick>("HideOnClick").Field("target", &boot::HideOnClick::target);
}
