#include "engine/ui/ui_scene_types.h"

#include "engine/scene/scene_types.h"
#include "engine/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/loop_scroll_list.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"

namespace engine {

void RegisterUiSceneTypes(SceneTypes& types) {
  types.ComponentType<RectTransform>("RectTransform")
      .Property("sizeDelta", &RectTransform::SetSizeDelta)
      .Property("pivot", &RectTransform::SetPivot);
  types.ComponentType<Graphic>("Graphic")
      .Property("color", &Graphic::SetColor)
      .Property("raycastTarget", &Graphic::SetRaycastTarget);
  types.ComponentType<Text, Graphic>("Text").Property("text", &Text::SetText);
  types.ComponentType<Image, Graphic>("Image").Property("fillAmount", &Image::SetFillAmount);
  types.ComponentType<Button>("Button").Property("interactable", &Button::SetInteractable);
  types.ComponentType<CanvasGroup>("CanvasGroup").Property("alpha", &CanvasGroup::SetAlpha);
  types.ComponentType<Camera>("Camera");
  types.ComponentType<EventTrigger>("EventTrigger");
  types.ComponentType<LoopScrollList>("LoopScrollList")
      .Field("totalCount", &LoopScrollList::totalCount)
      .Field("itemHeight", &LoopScrollList::itemHeight)
      .Field("spacing", &LoopScrollList::spacing)
      .Field("viewportHeight", &LoopScrollList::viewportHeight)
      .Field("scrollSensitivity", &LoopScrollList::scrollSensitivity)
      .Field("content", &LoopScrollList::content);
}

}  // namespace engine
