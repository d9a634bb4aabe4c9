// The UI and rendering pieces the presentation toolkit drives, as Lua sees them. Properties only on the
// classes other parts of the engine's exports describe too (Graphic, Text, CanvasGroup), which a second
// description extends.
#include "engine/lua/ui_pieces_lua.h"

#include <string>

#include "engine/math.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/graphic.h"
#include "engine/ui/hsv_modifier.h"
#include "engine/ui/image.h"
#include "engine/ui/mesh_text.h"
#include "engine/ui/particle_system.h"
#include "engine/ui/raw_image.h"
#include "engine/ui/renderer.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/sprite.h"
#include "engine/ui/text.h"
#include "engine/ui/texture.h"
#include "lua/exports.h"

// Many of these bindings also stand in RegisterUiLua and its helpers, with the same names and
// member pointers. A change to a shared one, such as MeshText.fontSize, has to be made in both
// places to keep the two descriptions in step.
void engine_lua::RegisterUiPiecesLua(lua::Exports& exports) {
  using namespace engine;

  // Repeats the description in RegisterMathLua, so Color32 can be built from Lua where only this
  // function has been called. All four channels must be given. Color, which the particle setters
  // below take, is not described here.
  exports.Class<Color32>("Color32")
      .Constructor<std::uint8_t, std::uint8_t, std::uint8_t, std::uint8_t>()
      .Field("r", &Color32::r)
      .Field("g", &Color32::g)
      .Field("b", &Color32::b)
      .Field("a", &Color32::a);

  // Without members, but it names the type that Image.sprite below reads and writes.
  exports.Class<Sprite, Object>("Sprite");
  exports.Class<Texture, Object>("Texture")
      .Property("width", &Texture::Width)
      .Property("height", &Texture::Height);
  // Comes before Image, RawImage, Text and MeshText, which name it as their base and so do not
  // repeat color. The raycastTarget property is bound in RegisterUiLua and not here.
  exports.Class<Graphic, Behaviour>("Graphic").Property("color", &Graphic::GetColor, &Graphic::SetColor);
  exports.Class<Image, Graphic>("Image")
      .Property("sprite", &Image::GetSprite, &Image::SetSprite)
      .Property("fillAmount", &Image::GetFillAmount, &Image::SetFillAmount);
  exports.Class<RawImage, Graphic>("RawImage")
      .Property("texture", &RawImage::GetTexture, &RawImage::SetTexture)
      .Property("uvRect", &RawImage::UvRect, &RawImage::SetUvRect);
  exports.Class<Text, Graphic>("Text")
      .Property("text", &Text::GetText, &Text::SetText)
      .Property("fontSize", &Text::FontSize, &Text::SetFontSize);
  // The automatic size limits are separate from fontSize, and each setter is called by itself.
  exports.Class<MeshText, Graphic>("MeshText")
      .Property("text", &MeshText::GetText, &MeshText::SetText)
      .Property("fontSize", &MeshText::FontSize, &MeshText::SetFontSize)
      .Property("enableAutoSizing", &MeshText::EnableAutoSizing, &MeshText::SetEnableAutoSizing)
      .Property("fontSizeMin", &MeshText::FontSizeMin, &MeshText::SetFontSizeMin)
      .Property("fontSizeMax", &MeshText::FontSizeMax, &MeshText::SetFontSizeMax)
      .Property("fontStyle", &MeshText::FontStyle, &MeshText::SetFontStyle);
  exports.Class<CanvasGroup, Behaviour>("CanvasGroup")
      .Property("alpha", &CanvasGroup::GetAlpha, &CanvasGroup::SetAlpha);
  // As in RegisterDrawnPieces, setting the order leaves the override switch as it was.
  exports.Class<Canvas, Behaviour>("Canvas")
      .Property("overrideSorting", &Canvas::OverrideSorting, &Canvas::SetOverrideSorting)
      .Property("sortingOrder", &Canvas::SortingOrder, &Canvas::SetSortingOrder);
  // Only the switch is bound here; the Press method comes from RegisterUiLua.
  exports.Class<Button, Behaviour>("Button").Property("interactable", &Button::IsInteractable,
                                                      &Button::SetInteractable);
  exports.Class<HsvModifier, Behaviour>("HsvModifier").Field("range", &HsvModifier::range);
  // Binds content and the two direction switches as data members. The viewport is bound in
  // RegisterDrawnPieces alone, so a script that needs it depends on that description.
  exports.Class<ScrollRect, Behaviour>("ScrollRect")
      .Field("content", &ScrollRect::content)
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
