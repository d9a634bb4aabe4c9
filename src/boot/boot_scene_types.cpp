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
  types.ComponentType<InitView>("InitView")
      .Property("retryWindowGo", SetReference(&R::retryWindowGo))
      .Property("errorTitleText", SetReference(&R::errorTitleText))
      .Property("errorInfoText", SetReference(&R::errorInfoText))
      .Property("retryConfirmButton", SetReference(&R::retryConfirmButton))
      .Property("retryConfirmButtonText", SetReference(&R::retryConfirmButtonText))
      .Property("loadingGo", SetReference(&R::loadingGo))
      .Property("loadingMask", SetReference(&R::loadingMask))
      .Property("loadingSlider", SetReference(&R::loadingSlider))
      .Property("loadingSliderEffect", SetReference(&R::loadingSliderEffect))
      .Property("progressText", SetReference(&R::progressText))
      .Property("loadingText", SetReference(&R::loadingText))
      .Property("tipText", SetReference(&R::tipText))
      .Property("loadFinishGO", SetReference(&R::loadFinishGO))
      .Property("ScreenAdaptMask", SetReference(&R::ScreenAdaptMask))
      .Property("healthAdviceGO", SetReference(&R::healthAdviceGO));
  types.ComponentType<boot::HideOnClick>("HideOnClick").Field("target", &boot::HideOnClick::target);
}
