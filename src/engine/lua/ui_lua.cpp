/*
 * Describes the UI classes, the event records, the event system and the scroll list to Lua.
 * RegisterUiLua is the way in: it describes the basic classes itself and then calls the three
 * helpers, so Graphic is known before RawImage and MeshText name it as their base. Where a member
 * fits as it is, its pointer is bound directly; lambdas fill in default arguments, convert values
 * or find the current event system. Nothing here keeps state between calls.
 */
#include <optional>

#include "engine/component.h"
#include "engine/lua/engine_lua_parts.h"
#include "engine/scene_object.h"
#include "engine/transform.h"
#include "engine/ui/button.h"
#include "engine/ui/camera.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_data.h"
#include "engine/ui/event_system.h"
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
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/texture.h"
#include "lua/exports.h"

namespace {

// BaseEventData comes ahead of the two records that name it as their base, and they do not repeat
// its members. The quoted strings are what scripts use: renaming a C++ member only needs its
// pointer changed here, while changing a string changes the interface Lua sees.
void RegisterEventRecords(lua::Exports& exports) {
  using engine::AxisEventData;
  using engine::BaseEventData;
  using engine::PointerEventData;
  using engine::RaycastResult;

  exports.Class<BaseEventData>("BaseEventData")
      .Field("used", &BaseEventData::used)
      .Field("selectedObject", &BaseEventData::selectedObject)
      .Method("Use", &BaseEventData::Use);
  // isValid is bound to a getter alone, while the object and the position are bound as data
  // members.
  exports.Class<RaycastResult>("RaycastResult")
      .Field("gameObject", &RaycastResult::gameObject)
      .Field("screenPosition", &RaycastResult::screenPosition)
      .Property("isValid", &RaycastResult::IsValid);
  // IsPointerMoving and IsScrolling are properties in spite of their method-like names, so scripts
  // read them as values and do not call them.
  exports.Class<PointerEventData, BaseEventData>("PointerEventData")
      .Field("pointerId", &PointerEventData::pointerId)
      .Field("position", &PointerEventData::position)
      .Field("delta", &PointerEventData::delta)
      .Field("pressPosition", &PointerEventData::pressPosition)
      .Field("scrollDelta", &PointerEventData::scrollDelta)
      .Field("button", &PointerEventData::button)
      .Field("clickTime", &PointerEventData::clickTime)
      .Field("clickCount", &PointerEventData::clickCount)
      .Field("eligibleForClick", &PointerEventData::eligibleForClick)
      .Field("dragging", &PointerEventData::dragging)
      .Field("useDragThreshold", &PointerEventData::useDragThreshold)
      .Field("pointerEnter", &PointerEventData::pointerEnter)
      .Field("pointerPress", &PointerEventData::pointerPress)
      .Field("rawPointerPress", &PointerEventData::rawPointerPress)
      .Field("lastPress", &PointerEventData::lastPress)
      .Field("pointerClick", &PointerEventData::pointerClick)
      .Field("pointerDrag", &PointerEventData::pointerDrag)
      .Field("pointerCurrentRaycast", &PointerEventData::pointerCurrentRaycast)
      .Field("pointerPressRaycast", &PointerEventData::pointerPressRaycast)
      .Property("IsPointerMoving", &PointerEventData::IsPointerMoving)
      .Property("IsScrolling", &PointerEventData::IsScrolling);
  // Adds only the movement members; used, selectedObject and Use belong to the base record's
  // description.
  exports.Class<AxisEventData, BaseEventData>("AxisEventData")
      .Field("moveVector", &AxisEventData::moveVector)
      .Field("moveDir", &AxisEventData::moveDir);
  // Gives scripts the engine's own MoveDirection values by name, the type that EventSystem.Move
  // takes, so they need not write numbers. The getters have no setters beside them.
  exports.StaticClass("MoveDirection")
      .StaticProperty("Left", [] { return engine::MoveDirection::Left; })
      .StaticProperty("Up", [] { return engine::MoveDirection::Up; })
      .StaticProperty("Right", [] { return engine::MoveDirection::Right; })
      .StaticProperty("Down", [] { return engine::MoveDirection::Down; })
      .StaticProperty("None", [] { return engine::MoveDirection::None; });
}

// The current world's event system: its selection, and input as the runner and tests inject it.
void RegisterEventSystem(lua::Exports& exports) {
  using engine::EventSystem;
  using engine::Vector2;
  // Finds the current system at each call. A reference taken once at registration would go on
  // naming the same system after another had become current. The lambda captures nothing, so each
  // binding below can hold its own copy.
  auto system = []() -> EventSystem& { return EventSystem::Current(); };
  // The selection can be changed by assigning currentSelectedGameObject or by calling
  // SetSelectedGameObject; both end in the same engine call, so a change to one binding belongs in
  // the other too. Tap without a pointer id uses pointer 0, while PointerDown, PointerMove and
  // PointerUp take the id from the script. Points and deltas are handed to the engine unconverted.
  exports.StaticClass("EventSystem")
      .StaticProperty(
          "currentSelectedGameObject", [system] { return system().CurrentSelectedGameObject(); },
          [system](engine::SceneObject* selected) { system().SetSelectedGameObject(selected); })
      .Static("SetSelectedGameObject",
              [system](engine::SceneObject* selected) { system().SetSelectedGameObject(selected); })
      .StaticProperty(
          "pixelDragThreshold", [system] { return system().PixelDragThreshold(); },
          [system](float pixels) { system().SetPixelDragThreshold(pixels); })
      .Static("Raycast", [system](Vector2 point) { return system().Raycast(point); })
      .Static("PointerDown",
              [system](int pointerId, Vector2 point) { system().PointerDown(pointerId, point); })
      .Static("PointerMove",
              [system](int pointerId, Vector2 point) { system().PointerMove(pointerId, point); })
      .Static("PointerUp", [system](int pointerId, Vector2 point) { system().PointerUp(pointerId, point); })
      .Static("Tap", [system](Vector2 point,
                              std::optional<int> pointerId) { system().Tap(point, pointerId.value_or(0)); })
      .Static("Scroll", [system](Vector2 point, Vector2 delta) { system().Scroll(point, delta); })
      .Static("Submit", [system] { system().Submit(); })
      .Static("Cancel", [system] { system().Cancel(); })
      .Static("Move", [system](engine::MoveDirection direction) { system().Move(direction); });
}

// The pieces the presentation toolkit drives: drawn assets, raw images and the text mesh renderer's
// texts, canvases, scroll views, the HSV modifier, renderers' sorting orders and particle colours.
void RegisterDrawnPieces(lua::Exports& exports) {
  using namespace engine;
  // No members of its own: the description gives Lua a type for the value that Image.sprite reads
  // and writes.
  exports.Class<Sprite, Object>("Sprite");
  // Both dimensions have getters alone, so scripts can measure a texture but are given no way to
  // resize it here.
  exports.Class<Texture, Object>("Texture")
      .Property("width", &Texture::Width)
      .Property("height", &Texture::Height);
  exports.Class<RawImage, Graphic>("RawImage")
      .Property("texture", &RawImage::GetTexture, &RawImage::SetTexture)
      .Property("uvRect", &RawImage::UvRect, &RawImage::SetUvRect);
  // Each property reaches the text by itself. A script that changes both size limits passes
  // through a state in which only one of them has changed, so the order of its assignments can
  // matter.
  exports.Class<MeshText, Graphic>("MeshText")
      .Property("text", &MeshText::GetText, &MeshText::SetText)
      .Property("fontSize", &MeshText::FontSize, &MeshText::SetFontSize)
      .Property("enableAutoSizing", &MeshText::EnableAutoSizing, &MeshText::SetEnableAutoSizing)
      .Property("fontSizeMin", &MeshText::FontSizeMin, &MeshText::SetFontSizeMin)
      .Property("fontSizeMax", &MeshText::FontSizeMax, &MeshText::SetFontSizeMax)
      .Property("fontStyle", &MeshText::FontStyle, &MeshText::SetFontStyle);
  // The two are independent in this binding: assigning sortingOrder does not also switch
  // overrideSorting on.
  exports.Class<Canvas, Behaviour>("Canvas")
      .Property("overrideSorting", &Canvas::OverrideSorting, &Canvas::SetOverrideSorting)
      .Property("sortingOrder", &Canvas::SortingOrder, &Canvas::SetSortingOrder);
  // Bound as a data member, so access from Lua goes through no accessor of the modifier.
  exports.Class<HsvModifier, Behaviour>("HsvModifier").Field("range", &HsvModifier::range);
  // Data members too: assigning content or a direction switch calls no method of the scroll view.
  exports.Class<ScrollRect, Behaviour>("ScrollRect")
      .Field("content", &ScrollRect::content)
      .Field("viewport", &ScrollRect::viewport)
      .Field("horizontal", &ScrollRect::horizontal)
      .Field("vertical", &ScrollRect::vertical);
  // Materials stay on the host's side: RendererGroup sets their alpha.
  exports.Class<Renderer, Component>("Renderer")
      .Property("sortingOrder", &Renderer::SortingOrder, &Renderer::SetSortingOrder);
  // The colours as one constant colour: a two-colour start reads as its upper colour.
  exports.Class<ParticleSystem, Component>("ParticleSystem")
      .Property(
          "startColor", [](const ParticleSystem& p) { return p.StartColor().color(); },
          [](ParticleSystem& p, Color color) { p.SetStartColor(color); })
      .Property(
          "colorOverTrail", [](const ParticleSystem& p) { return p.TrailColorOverTrail().color(); },
          [](ParticleSystem& p, Color color) { p.SetTrailColorOverTrail(color); });
}

}  // namespace

// Bases are described ahead of the classes that name them: Graphic precedes Text and Image here,
// and also RawImage and MeshText, which come with the helper calls at the end. A new class fits in
// after its base.
void engine_lua::RegisterUiLua(lua::Exports& exports) {
  using engine::LoopScrollList;
  using engine::RectTransform;

  // Described as a Component and not as a Transform, so hierarchy members such as parent and
  // SetParent are reached through the transform property that Component provides.
  exports.Class<RectTransform, engine::Component>("RectTransform")
      .Property("sizeDelta", &RectTransform::SizeDelta, &RectTransform::SetSizeDelta)
      .Property("pivot", &RectTransform::Pivot, &RectTransform::SetPivot)
      .Property("anchoredPosition", &RectTransform::AnchoredPosition, &RectTransform::SetAnchoredPosition)
      .Property("anchoredPosition3D", &RectTransform::AnchoredPosition3D,
                &RectTransform::SetAnchoredPosition3D)
      .Method("ScreenRect", &RectTransform::ScreenRect)
      .Method("Contains", &RectTransform::Contains);
  // Colour and raycast target are described once here; Text, Image, RawImage and MeshText name
  // Graphic as their base and do not repeat them.
  exports.Class<engine::Graphic, engine::Behaviour>("Graphic")
      .Property("color", &engine::Graphic::GetColor, &engine::Graphic::SetColor)
      .Property("raycastTarget", &engine::Graphic::IsRaycastTarget, &engine::Graphic::SetRaycastTarget);
  exports.Class<engine::Text, engine::Graphic>("Text")
      .Property("text", &engine::Text::GetText, &engine::Text::SetText)
      .Property("fontSize", &engine::Text::FontSize, &engine::Text::SetFontSize);
  exports.Class<engine::Image, engine::Graphic>("Image")
      .Property("fillAmount", &engine::Image::GetFillAmount, &engine::Image::SetFillAmount)
      .Property("sprite", &engine::Image::GetSprite, &engine::Image::SetSprite);
  exports.Class<engine::Button, engine::Behaviour>("Button")
      .Property("interactable", &engine::Button::IsInteractable, &engine::Button::SetInteractable)
      .Method("Press", &engine::Button::Press);
  exports.Class<engine::CanvasGroup, engine::Behaviour>("CanvasGroup")
      .Property("alpha", &engine::CanvasGroup::GetAlpha, &engine::CanvasGroup::SetAlpha);
  // Camera and EventTrigger get no members, but the descriptions still matter: GetComponent finds
  // a type by its exported class and throws for a name it does not know.
  exports.Class<engine::Camera, engine::Behaviour>("Camera");
  exports.Class<engine::EventTrigger, engine::Behaviour>("EventTrigger");

  // Count, sizes and spacing are data members, so assigning them calls no method of the list;
  // refilling is a separate call. The offset and the shown items have getters alone, and a script
  // moves the list with ScrollTo or ScrollBy.
  exports.Class<LoopScrollList, engine::Behaviour>("LoopScrollList")
      .Field("totalCount", &LoopScrollList::totalCount)
      .Field("itemHeight", &LoopScrollList::itemHeight)
      .Field("spacing", &LoopScrollList::spacing)
      .Field("viewportHeight", &LoopScrollList::viewportHeight)
      .Field("scrollSensitivity", &LoopScrollList::scrollSensitivity)
      .Field("content", &LoopScrollList::content)
      .Method("RefillCells",
              [](LoopScrollList& list, std::optional<int> startItem, std::optional<bool> fillViewRect,
                 std::optional<float> contentOffset) {
                // Missing arguments are filled from the defaults here: a bare RefillCells()
                // becomes (0, false, 0), and RefillCells(5) becomes (5, false, 0).
                list.RefillCells(startItem.value_or(0), fillViewRect.value_or(false),
                                 contentOffset.value_or(0));
              })
      .Method("ClearCells", &LoopScrollList::ClearCells)
      .Method("ScrollTo", &LoopScrollList::ScrollTo)
      .Method("ScrollBy", &LoopScrollList::ScrollBy)
      .Property("offset", &LoopScrollList::Offset)
      .Property("firstShownItem", &LoopScrollList::FirstShownItem)
      .Property("shownCount", &LoopScrollList::ShownCount)
      .Method("ShownItem", &LoopScrollList::ShownItem);

  // Has to follow the Graphic description above to keep bases ahead of the classes built on them.
  RegisterDrawnPieces(exports);
  RegisterEventRecords(exports);
  RegisterEventSystem(exports);
}
