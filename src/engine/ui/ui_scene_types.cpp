/*
 * Tells a SceneTypes registry which UI components a scene can name and which values it can set on
 * them. A Property goes through a setter or a small function, a Field straight to a public member.
 * The names in quotes are what scenes use, so changing one breaks the scenes that have it.
 */
#include "engine/ui/ui_scene_types.h"

#include "engine/scene/scene_types.h"
#include "engine/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_trigger.h"
#include "engine/ui/graphic.h"
#include "engine/ui/hsv_modifier.h"
#include "engine/ui/image.h"
#include "engine/ui/loop_scroll_list.h"
#include "engine/ui/mesh_text.h"
#include "engine/ui/particle_system.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/renderer.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/text.h"

namespace engine {

void RegisterUiSceneTypes(SceneTypes& types) {
  // The anchored position uses the 3D setter, so a scene's value sets the depth too; the 2D setter
  // would leave the Transform's z as it was.
  types.ComponentType<RectTransform>("RectTransform")
      .Property("sizeDelta", &RectTransform::SetSizeDelta)
      .Property("pivot", &RectTransform::SetPivot)
      .Property("anchoredPosition", &RectTransform::SetAnchoredPosition3D);
  types.ComponentType<Graphic>("Graphic")
      .Property("color", &Graphic::SetColor)
      .Property("raycastTarget", &Graphic::SetRaycastTarget);
  // Text, MeshText, RawImage and Image name Graphic as their second type and list only what they
  // add to its colour and raycast target.
  types.ComponentType<Text, Graphic>("Text")
      .Property("text", &Text::SetText)
      .Property("fontSize", &Text::SetFontSize);
  // These setters only store their value, so the sizes and the auto-sizing flag can come in
  // whatever order. The font size is a float here, but an int for Text.
  types.ComponentType<MeshText, Graphic>("MeshText")
      .Property("text", &MeshText::SetText)
      .Property("fontSize", &MeshText::SetFontSize)
      .Property("enableAutoSizing", &MeshText::SetEnableAutoSizing)
      .Property("fontSizeMin", &MeshText::SetFontSizeMin)
      .Property("fontSizeMax", &MeshText::SetFontSizeMax)
      .Property("fontStyle", &MeshText::SetFontStyle);
  types.ComponentType<RawImage, Graphic>("RawImage").Property("uvRect", &RawImage::SetUvRect);
  types.ComponentType<Image, Graphic>("Image").Property("fillAmount", &Image::SetFillAmount);
  types.ComponentType<Button>("Button").Property("interactable", &Button::SetInteractable);
  types.ComponentType<CanvasGroup>("CanvasGroup").Property("alpha", &CanvasGroup::SetAlpha);
  types.ComponentType<Canvas>("Canvas")
      .Property("overrideSorting", &Canvas::SetOverrideSorting)
      .Property("sortingOrder", &Canvas::SetSortingOrder);
  // The material has no name here, so it is left for code to set with SetSharedMaterial.
  types.ComponentType<Renderer>("Renderer").Property("sortingOrder", &Renderer::SetSortingOrder);
  // One constant colour each.
  types.ComponentType<ParticleSystem>("ParticleSystem")
      .Property("startColor", [](ParticleSystem& p, Color color) { p.SetStartColor(color); })
      .Property("colorOverTrail", [](ParticleSystem& p, Color color) { p.SetTrailColorOverTrail(color); });
  types.ComponentType<HsvModifier>("HsvModifier").Field("range", &HsvModifier::range);
  // Fields are members without a setter, so no ScrollRect code runs when they are set. The
  // handlers read them at each event.
  types.ComponentType<ScrollRect>("ScrollRect")
      .Field("content", &ScrollRect::content)
      .Field("viewport", &ScrollRect::viewport)
      .Field("horizontal", &ScrollRect::horizontal)
      .Field("vertical", &ScrollRect::vertical);
  // Camera and EventTrigger are registered by name alone, with nothing to set.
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
